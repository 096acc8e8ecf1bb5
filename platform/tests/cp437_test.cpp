#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp437, GlyphsAndControls) {
  struct Case { std::string in, out; };
  const Case cases[] = {
      {"Hello", "Hello"},
      {"\xc9\xcd\xbb", "╔═╗"},
      {"\xb0\xb1\xb2\xdb", "░▒▓█"},
      {"\x9c" "5", "£5"},
      {"\x01\x03", "☺♥"},
      {"\r\n\x1b[0m\a\b\t", "\r\n\x1b[0m\a\b\t"},  // terminal controls pass through
      {"\x7f\xff", "⌂\xc2\xa0"},
  };
  for (const Case& c : cases) EXPECT_EQ(cp437_to_utf8(c.in), c.out);
  EXPECT_STREQ(cp437_glyph('A'), "A");
  EXPECT_STREQ(cp437_glyph(0), " ");
}

}  // namespace
