// The scrambling of QMART.WGT and QMART.PNT.  Each character of a line is
// XORed with the key letter for its position (counted from 0 at the line's
// start), except a character equal to that key letter, which stays as it is.
// The same operation unscrambles.  The file's line ends stay plain.
#pragma once

#include <string>
#include <string_view>

// Nine upper-case letters.  Its seventh letter is Y, so the flat-charge flag
// "Y" of QMART.WGT (column 16) is stored unchanged; digits, points, signs and
// blanks all become printable letters under any upper-case key.
inline constexpr std::string_view kRuleFileKey = "JOURNEYED";

// Scrambles or unscrambles one line (without its line end).
std::string scramble_line(std::string_view line);

// True when a scrambled line can be stored in a DOS text file and read back
// unchanged: no line end, carriage return, Ctrl-Z or NUL inside it.
bool scrambled_line_storable(std::string_view scrambled);
