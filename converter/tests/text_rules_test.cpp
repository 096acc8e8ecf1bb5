/*
 * Tests the text rules against the DOS-style readings they follow: trailing trimming, NUL-ended
 * fields, atoi- and atof-like numbers, whole-number checks and upper-case comparison.
 */
#include "converter/text_rules.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

TEST(ConverterTrimTrailing, RemovesBlanksControlsAndHighBytes) {
  EXPECT_EQ(trim_trailing("MODEM  \t\r\n"), "MODEM");
  // 0xb2 and 0xff are negative as signed bytes, so they count as below 33.
  EXPECT_EQ(trim_trailing("CABLE\xb2\xff "), "CABLE");
  EXPECT_EQ(trim_trailing(std::string_view("A\0\0", 3)), "A");
  EXPECT_EQ(trim_trailing("  \x80 "), "");
  EXPECT_EQ(trim_trailing("!"), "!");  // 33 stays
  EXPECT_EQ(trim_trailing(" LEAD"), " LEAD");
}

TEST(ConverterFieldText, StopsAtTheFirstNul) {
  EXPECT_EQ(field_text("IBM       ", 10), "IBM       ");
  EXPECT_EQ(field_text("AB\0CD", 5), "AB");
  EXPECT_EQ(field_text("\0BC", 3), "");
}

TEST(ConverterIntegerValue, ReadsLikeAtoi) {
  struct Case { const char* text; long value; } cases[] = {
      {"07", 7}, {" 5", 5}, {"-1", -1}, {"+3x", 3}, {"AB", 0}, {"", 0}, {"  ", 0},
      {"12", 12}, {"99999999999999999999999", LONG_MAX}, {"-99999999999999999999999", LONG_MIN}};
  for (const Case& c : cases) EXPECT_EQ(integer_value(c.text), c.value) << c.text;
}

TEST(ConverterDecimalValue, ReadsLikeDosAtof) {
  struct Case { const char* text; double value; } cases[] = {
      {".20", 0.2}, {"  149.95", 149.95}, {"-.5", -0.5}, {"1e2", 100}, {"2.5E-1x", 0.25},
      {"abc", 0}, {"", 0}, {"inf", 0}, {"nan", 0}, {"0x10", 0}, {"**.**", 0}, {"3e", 3}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(decimal_value(c.text), c.value) << c.text;
  // A value beyond the range of a double comes back from strtod as an infinity.
  EXPECT_TRUE(std::isinf(decimal_value("1e999")));
}

TEST(ConverterDecimalText, OnlyAWholeNumberIsOne) {
  for (const char* yes : {".20", " 149.95 ", "-.5", "+3", "1e2", "2.5E-1", "7."})
    EXPECT_TRUE(is_decimal_text(yes)) << yes;
  // ".20x", "3e" and "1 2" fail on what follows the number; "." and "-" have no digits.
  for (const char* no : {"", " ", "abc", ".20x", "1e", "3e", ".", "-", "0x10", "inf", "1 2"})
    EXPECT_FALSE(is_decimal_text(no)) << no;
}

TEST(ConverterEqualsIgnoringCase, OnlyLettersAToZ) {
  EXPECT_TRUE(equals_ignoring_case("majorCat", "MAJORCAT"));
  // Texts of different lengths never match.
  EXPECT_FALSE(equals_ignoring_case("MAJORCATS", "MAJORCAT"));
  EXPECT_FALSE(equals_ignoring_case("", "VENDOR"));
}
