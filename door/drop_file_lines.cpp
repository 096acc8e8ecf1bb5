/*
 * Splits a drop file's bytes once into line views and then hands out one field per call from a
 * cursor, next_, that every read moves on whether a line is there or not. The views point into the
 * caller's bytes, so those bytes must outlive the DropLines. number, yes_no, first_char, date and
 * com_number each go through text, so each takes exactly one line.
 */
#include "door/drop_file_lines.h"

#include <cstring>

DropLines::DropLines(std::string_view bytes) {
  size_t end = bytes.find('\x1A');
  if (end != std::string_view::npos) bytes = bytes.substr(0, end);

  // Chosen once for the whole file: a single CR LF anywhere means lone LFs no longer split lines.
  bool crlf = bytes.find("\r\n") != std::string_view::npos;
  std::string_view separator = crlf ? "\r\n" : "\n";
  size_t start = 0;
  for (;;) {
    size_t at = bytes.find(separator, start);
    if (at == std::string_view::npos) break;
    lines_.push_back(bytes.substr(start, at - start));
    ++line_ends_;
    start = at + separator.size();
  }
  // Trailing text without a separator still becomes a line but adds nothing to line_ends_.
  if (start < bytes.size()) lines_.push_back(bytes.substr(start));

  for (auto& line : lines_) {
    size_t nul = line.find('\0');
    if (nul != std::string_view::npos) line = line.substr(0, nul);
  }
}

std::string_view DropLines::text(size_t width) {
  std::string_view line;
  // Past the end the line stays empty, yet next_ still advances, so later fields keep their
  // positions.
  if (next_ < lines_.size()) line = lines_[next_];
  ++next_;
  return line.substr(0, width);
}

void DropLines::skip(size_t lines) { next_ += lines; }

int16_t DropLines::number(size_t width) { return drop_number(text(width)); }

bool DropLines::yes_no() { return (static_cast<unsigned char>(first_char()) & 1) != 0; }

char DropLines::first_char() {
  std::string_view line = text(1);
  return line.empty() ? 0 : line[0];
}

void DropLines::date(char (&out)[7]) {
  std::string_view line = text(8);
  std::memset(out, 0, sizeof out);
  if (line.size() < 8) return;
  // "03-15-94" gives "94", "03", "15", so out holds "940315"; out[6] stays NUL from the memset.
  const char yymmdd[6] = {line[6], line[7], line[0], line[1], line[3], line[4]};
  std::memcpy(out, yymmdd, 6);
}

int DropLines::com_number() {
  std::string_view line = text(5);
  // "COM1:" has '1' at index 3 and gives 1; "COM" alone or "COMX" gives -1.
  if (line.size() < 4 || line[3] < '0' || line[3] > '9') return -1;
  if (line[0] != 'C' && line[0] != 'c') return -1;
  return line[3] - '0';
}

int16_t drop_number(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Holding the running value at 32768 stops long from overflowing on long digit strings:
    // "-40000" ends as -32768, and "40000" as 32767.
    if (value > 32768) value = 32768;
  }
  if (negative) value = -value;
  if (value > INT16_MAX) value = INT16_MAX;
  if (value < INT16_MIN) value = INT16_MIN;
  return static_cast<int16_t>(value);
}

std::string_view drop_first_word(std::string_view name) {
  std::string_view word = name.substr(0, name.find(' '));
  if (word.size() >= 15) word = word.substr(0, 14);
  return word;
}
