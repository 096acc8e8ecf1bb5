// Reading a text drop file (DOOR.SYS, DORINFOn.DEF, CALLINFO.BBS, GENERIC.SYS)
// field by field.  Each field comes from its own line: a read takes at most the
// field's width from the current line and then moves on to the next line, so
// over-long lines are cut and never shift the fields after them.  Lines past
// the end of the file read as empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class DropLines {
 public:
  // Splits the file's bytes into lines.  The text ends at the first Ctrl-Z.
  // Lines end with CR LF (a lone CR stays part of its line); a file holding no
  // CR LF at all but LF line ends, as Unix BBS software may write, is split at
  // the LFs instead.  A NUL ends a line's text as it would a C string.
  explicit DropLines(std::string_view bytes);

  // How many line ends the file holds (a last line without one is still read
  // but not counted): DOOR.SYS decides by this how far it goes.
  size_t line_ends() const { return line_ends_; }
  // How many lines the file holds, a last one without a line end included.
  size_t lines() const { return lines_.size(); }

  // The current line cut to `width` characters; moves to the next line.
  std::string_view text(size_t width = SIZE_MAX);
  // Leaves the current line unread.
  void skip(size_t lines = 1);
  // Decimal number from at most `width` characters (0 when there is none),
  // held to the range of a 16-bit integer.
  int16_t number(size_t width = SIZE_MAX);
  // Y/N: the low bit of the first character (Y and y give true); an empty line
  // gives false.
  bool yes_no();
  // The first character, 0 for an empty line.
  char first_char();
  // A date MM-DD-YY as the six characters YYMMDD; empty when the line is too
  // short to hold one.  `out` gets 7 bytes, NUL-terminated.
  void date(char (&out)[7]);
  // A port line COMn or COMn:: the COM number, or -1 when the line is missing
  // or holds no port (no digit after COM).
  int com_number();

 private:
  std::vector<std::string_view> lines_;
  size_t next_ = 0;
  size_t line_ends_ = 0;
};

// Decimal number as C's atoi reads it (leading blanks, a sign, digits), held to
// the range of a 16-bit integer.
int16_t drop_number(std::string_view text);

// Two lines joined with one blank between them, at most N - 1 characters in all.
template <size_t N>
void drop_join(char (&out)[N], std::string_view first, std::string_view second) {
  size_t n = 0;
  auto put = [&](std::string_view part) {
    for (char c : part) {
      if (n + 1 < N) out[n++] = c;
    }
  };
  put(first);
  put(" ");
  put(second);
  while (n < N) out[n++] = '\0';
}

// The first word of a name (up to the first blank), cut to 14 characters when
// it has 15 or more.
std::string_view drop_first_word(std::string_view name);
