/*
 * Takes the words of a line one at a time from a remembered offset, cutting each to fit the word
 * buffer and ending it in the line with a NUL.
 */
#include "door/word_splitter.h"

#include <cstring>

namespace {

bool is_separator(char c) { return c == ' ' || c == ';'; }

}  // namespace

bool WordSplitter::next(std::span<char> line, std::span<char> word) {
  if (line.empty() || line[0] == 0) {
    used_up_ = true;
    return false;
  }
  if (!started_) {
    position_ = 0;
    started_ = true;
  }
  const size_t size = line.size();
  size_t i = position_;
  while (i < size && line[i] != 0 && is_separator(line[i])) ++i;
  bool found = false;
  if (!word.empty()) word[0] = 0;
  if (i < size && line[i] != 0) {
    size_t start = i;
    while (i < size && line[i] != 0 && !is_separator(line[i])) ++i;
    size_t len = i - start;
    if (!word.empty()) {
      if (len > word.size() - 1) len = word.size() - 1;
      std::memcpy(word.data(), line.data() + start, len);
      word[len] = 0;
    }
    if (i < size && line[i] != 0) line[i++] = 0;  // the separator ends the word
    found = true;
  }
  position_ = i;
  // With "7", the first take writes 1 here. The next take finds nothing and writes 0, and every
  // later call stops at once.
  line[0] = static_cast<char>(found ? 1 : 0);
  used_up_ = !found;
  return found;
}
