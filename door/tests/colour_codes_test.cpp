/*
 * Checks the expansion of "@X" colour codes in text and two lookup tables of ANSI sequences.
 * expand_colour_codes is driven with a colour flag: on, a code becomes its escape sequence; off,
 * the code is dropped. The cases cover the rules of the walk: a code right after a code, a lone or
 * cut "@", and empty text. colour_code_sequence is checked only for length over all hex pairs.
 * door_colour_sequence is checked for a few indexes and for what out-of-range indexes return.
 */
#include "door/colour_codes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string ESC = "\x1b";

// Each expected sequence is ESC plus an eleven-character bracket form such as "[0;1;37;40m", so 1
// + 11 = 12 bytes.
TEST(ColourCodes, CodesGiveTheirTwelveByteSequences) {
  struct Case {
    const char* code;
    std::string sequence;
  } cases[] = {
      {"@X0F", ESC + "[0;1;37;40m"}, {"@X1F", ESC + "[0;1;37;44m"}, {"@X70", ESC + "[0;0;30;47m"},
      {"@X0C", ESC + "[0;1;31;40m"}, {"@X8E", ESC + "[1;5;33;40m"}, {"@X07", ESC + "[0;0;37;40m"},
      {"@X0A", ESC + "[0;1;32;40m"}, {"@X9B", ESC + "[1;5;36;44m"}, {"@X08", ESC + "[0;1;30;40m"},
  };
  for (const Case& c : cases) EXPECT_EQ(expand_colour_codes(c.code, true), c.sequence) << c.code;

  // The 16 hex digits give 16 x 16 = 256 pairs, and every pair must yield exactly 12 bytes, not
  // only the nine codes above.
  const char digits[] = "0123456789ABCDEF";
  for (char b : std::string(digits)) {
    for (char f : std::string(digits)) EXPECT_EQ(colour_code_sequence(b, f).size(), 12u) << b << f;
  }
}

// Each case is run with its own colour flag; only the expanded codes change, and all other
// characters pass through in order.
TEST(ColourCodes, WalkRules) {
  std::string red = ESC + "[0;1;31;40m", yellow = ESC + "[0;1;33;40m", white = ESC + "[0;1;37;40m";
  struct Case {
    const char* text;
    bool colour;
    std::string out;
  } cases[] = {
      {"(@X0C@=Abort@X0E)", true, "(" + red + "@=Abort" + yellow + ")"},
      {"@X0F@X0E", true, white + "@X0E"},     // a code right after a code is text
      {"@X0F@X0Eab@X0C!", true, white + "@X0Eab" + red + "!"},
      {"@X0EWord", false, "Word"},            // without colour the code is dropped
      {"a@X0Eb", false, "ab"},
      {"ends in @", true, "ends in @"},
      {"@", true, "@"},
      {"@ab@c", true, "@ab@c"},
      {"@@X0E", true, "@@X0E"},               // the X follows the pair "@@" unexamined
      {"cut @X0", true, "cut @X0"},
      {"cut @X", true, "cut @X"},
      {"", true, ""},
  };
  // The cut cases "cut @X0" and "cut @X" keep the partial code as text, as do "@" at the end and
  // "@ab".
  for (const Case& c : cases) EXPECT_EQ(expand_colour_codes(c.text, c.colour), c.out) << c.text;
}

// Indexes 0, 1, 12 and 16 give distinct sequences; 17 and -1 both give the same sequence as 7.
TEST(ColourCodes, DoorColourTable) {
  EXPECT_EQ(std::string(door_colour_sequence(0)), ESC + "[0m");
  EXPECT_EQ(std::string(door_colour_sequence(1)), ESC + "[34;40m");
  EXPECT_EQ(std::string(door_colour_sequence(12)), ESC + "[1;31m");
  EXPECT_EQ(std::string(door_colour_sequence(16)), ESC + "[0;30;47m");
  EXPECT_EQ(std::string(door_colour_sequence(17)), std::string(door_colour_sequence(7)));
  EXPECT_EQ(std::string(door_colour_sequence(-1)), std::string(door_colour_sequence(7)));
}

}  // namespace
