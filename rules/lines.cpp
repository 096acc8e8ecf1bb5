/*
 * Turns the text of QMART.WGT and QMART.PNT into a fixed number of unscrambled lines and back. It
 * writes the result through replace_file_atomically in DOS text encoding. Scrambling is its own
 * inverse, so scramble_line serves both directions.
 */
#include "rules/lines.h"

#include "platform/binary_file.h"
#include "platform/text_file.h"
#include "rules/scramble.h"

std::vector<std::string> unscrambled_lines(std::string_view text, size_t count) {
  std::vector<std::string> lines;
  lines.reserve(count);
  size_t pos = 0;
  while (lines.size() < count && pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(scramble_line(text.substr(pos, end - pos)));
    // Steps past the LF; after a last line without one, pos is beyond the text and the loop stops.
    pos = end + 1;
  }
  // Pads with empty lines so that callers may index every one of the count lines.
  lines.resize(count);
  return lines;
}

bool scrambled_text(const std::vector<std::string>& lines, std::string& text, std::string& error) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string scrambled = scramble_line(lines[i]);
    // A single line that cannot be stored fails the whole text and leaves text unchanged.
    if (!scrambled_line_storable(scrambled)) {
      error = "line " + std::to_string(i + 1) + " holds a character that cannot be stored scrambled";
      return false;
    }
    out += scrambled;
    out += '\n';
  }
  text = std::move(out);
  return true;
}

bool replace_rule_file(std::string_view dos_name, std::string_view text, std::string& error) {
  if (!replace_file_atomically(dos_name, dos_text_encode(text), 0644)) {
    error = "cannot write " + std::string(dos_name);
    return false;
  }
  return true;
}
