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

TEST(Cp437, TypedUtf8CharactersBackToBytes) {
  // Every glyph above ASCII finds its own byte again; ASCII and the pictures
  // of control bytes do not (a typed smiley must not become Ctrl-A).
  for (int b = 128; b < 256; ++b) EXPECT_EQ(cp437_byte_of_glyph(cp437_glyph(static_cast<uint8_t>(b))), b) << b;
  struct Case { const char* glyph; int byte; };
  const Case cases[] = {{"é", 0x82}, {"░", 0xB0}, {"£", 0x9C}, {"A", -1}, {"☺", -1}, {"€", -1}, {"", -1}};
  for (const Case& c : cases) EXPECT_EQ(cp437_byte_of_glyph(c.glyph), c.byte) << c.glyph;
}

}  // namespace
