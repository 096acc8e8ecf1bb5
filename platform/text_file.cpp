/*
 * Converts between the bytes DOS text mode stores and in-memory text, and reads that text line by
 * line as fgets() did. Both open() and read_text_file() read the raw file through
 * read_binary_file() and decode it once. DosTextReader then only moves pos_ through the decoded
 * text. write_text_file() encodes the text before it writes or appends it.
 */
#include "platform/text_file.h"

#include "platform/binary_file.h"

std::string dos_text_decode(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    // Ctrl-Z ends the text: everything after it is dropped, line ends included.
    if (c == '\x1a') break;
    // Only a CR that is directly followed by an LF is dropped, so "A\r\nB" becomes "A\nB", while a
    // lone CR, or a CR as the last byte, is kept.
    if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    out += c;
  }
  return out;
}

std::string dos_text_encode(std::string_view text) {
  std::string out;
  // The extra sixteenth is room for the added CRs; a text with more LFs than that just grows the
  // string.
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

bool DosTextReader::open(std::string_view dos_name) {
  std::optional<std::string> raw = read_binary_file(dos_name);
  if (!raw) return false;
  open_text(dos_text_decode(*raw));
  return true;
}

void DosTextReader::open_text(std::string text) {
  text_ = std::move(text);
  pos_ = 0;
  hit_end_ = false;
}

bool DosTextReader::read_line(std::string& line, size_t max_chars) {
  line.clear();
  // A zero limit reads nothing and leaves hit_end_ as it was.
  if (max_chars == 0) return false;
  if (pos_ >= text_.size()) {
    hit_end_ = true;
    return false;
  }
  size_t limit = std::min(text_.size() - pos_, max_chars);
  size_t newline = text_.find('\n', pos_);
  // The LF is taken only when it fits within the limit: for "ab\ncd" with a limit of 2 this reads
  // "ab", and the next read returns "\n".
  size_t take = newline != std::string::npos && newline - pos_ < limit ? newline - pos_ + 1 : limit;
  line.assign(text_, pos_, take);
  pos_ += take;
  // Like fgets: only a read that wanted more than the text had sees the end.
  if (pos_ >= text_.size() && line.back() != '\n' && take < max_chars) hit_end_ = true;
  return true;
}

std::optional<std::string> read_text_file(std::string_view dos_name) {
  std::optional<std::string> raw = read_binary_file(dos_name);
  if (!raw) return std::nullopt;
  return dos_text_decode(*raw);
}

bool write_text_file(std::string_view dos_name, std::string_view text, bool append) {
  if (!append) return write_binary_file(dos_name, dos_text_encode(text));
  return append_binary_file(dos_name, dos_text_encode(text));
}
