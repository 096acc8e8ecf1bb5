// DOS text mode: reading turns CR LF into LF and stops at Ctrl-Z; writing turns
// every LF into CR LF.  Screens, templates, rule files, the category list and
// the documents are all text files in this sense.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Reads a text file line by line, as fgets() did on a file opened in text mode.
class DosTextReader {
 public:
  // Opens a DOS-style name (see dos_path.h).  False when it cannot be read.
  bool open(std::string_view dos_name);
  // Takes the whole text from memory instead of a file (already translated).
  void open_text(std::string text);

  // Reads up to and including the next LF, but at most `max_chars` characters.
  // Returns false when nothing was left to read.
  bool read_line(std::string& line, size_t max_chars = std::string::npos);

  // True once a read ran into the end of the text (C's feof): after reading a
  // last line that has no line end, or after a read that found nothing.
  bool hit_end() const { return hit_end_; }

  // The whole translated text.
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  size_t pos_ = 0;
  bool hit_end_ = false;
};

// Reads a whole text file, translated.  Empty optional when it cannot be read.
std::optional<std::string> read_text_file(std::string_view dos_name);

// Translates raw file bytes as DOS text mode reads them.
std::string dos_text_decode(std::string_view raw);

// Translates text to the bytes DOS text mode writes (LF becomes CR LF).
std::string dos_text_encode(std::string_view text);

// Writes (or appends) text in DOS text mode.  Returns false on any failure.
bool write_text_file(std::string_view dos_name, std::string_view text, bool append = false);
