/*
 * Implements the shared string helpers on std::string and string_view. Case-blind search goes
 * through one private scanner, find_nocase_from, which find_nocase, count_occurrences and
 * replace_nocase share; it compares through fold, so only a-z match their capitals. file_exists
 * maps the DOS name with dos_path and tries a read-only open.
 */
#include "call/text_routines.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/dos_path.h"

namespace {

char fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_trailing_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

size_t find_nocase_from(std::string_view word, std::string_view text, size_t from) {
  // An empty word never matches; the size check also keeps i + word.size() in range below, and a
  // start past the last position that fits simply finds nothing.
  if (word.empty() || word.size() > text.size()) return std::string::npos;
  for (size_t i = from; i + word.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < word.size() && fold(text[i + k]) == fold(word[k])) ++k;
    if (k == word.size()) return i;
  }
  return std::string::npos;
}

}  // namespace

std::string concat(std::initializer_list<std::string_view> parts) {
  size_t total = 0;
  for (std::string_view part : parts) total += part.size();
  std::string out;
  out.reserve(total);
  for (std::string_view part : parts) out += part;
  return out;
}

bool file_exists(std::string_view name) {
  std::string path = dos_path(name);
  if (path.empty()) return false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

void pad_right(std::string& text, size_t n) {
  if (text.size() < n) text.append(n - text.size(), ' ');
}

void copy_at_most(std::string& destination, std::string_view source, size_t n) {
  // A source shorter than n is taken whole.
  destination.assign(source.substr(0, n));
}

void fit(std::string& text, size_t n) {
  text.resize(n, ' ');
}

void trim_end(std::string& text) {
  size_t end = text.size();
  while (end > 0 && is_trailing_space(text[end - 1])) --end;
  text.resize(end);
}

void trim(std::string& text) {
  size_t start = 0;
  while (start < text.size() && static_cast<unsigned char>(text[start]) <= 32) ++start;
  text.erase(0, start);
  trim_end(text);
}

void remove_char(std::string& text, char c) {
  std::erase(text, c);
}

size_t count_occurrences(std::string_view text, std::string_view word) {
  size_t count = 0;
  for (size_t at = find_nocase_from(word, text, 0); at != std::string::npos;
       at = find_nocase_from(word, text, at + word.size()))
    ++count;
  return count;
}

size_t find_nocase(std::string_view word, std::string_view text) {
  return find_nocase_from(word, text, 0);
}

bool replace_nocase(std::string& text, std::string_view word, std::string_view replacement) {
  size_t at = find_nocase(word, text);
  if (at == std::string::npos) return false;
  text.replace(at, word.size(), replacement);
  return true;
}

size_t replace_token(std::string& line, std::string_view token, std::string_view value) {
  if (token.empty()) return std::string::npos;
  size_t at = line.find(token);
  if (at == std::string::npos) return std::string::npos;
  line.replace(at, token.size(), value);
  // Example: a token at 6 replaced by a 10-character value returns 16.
  return at + value.size();
}
