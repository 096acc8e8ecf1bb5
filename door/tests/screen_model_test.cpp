/*
 * Checks ScreenModel, an 80-column grid of character and attribute cells filled by write. When its
 * second argument is true, write interprets ANSI cursor, clear and colour sequences; when it is
 * false, it shows them as plain bytes. Rows 1 to 23 form the scrolling window, while rows 24 and
 * 25, set through put_text, stay in place. The cursor, read by row and col, stays inside the
 * window whatever it is sent.
 */
#include "door/screen_model.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Reads a row back as text with trailing blanks trimmed, so an empty row compares equal to "".
std::string row_text(const ScreenModel& m, int row) {
  std::string s;
  for (int c = 1; c <= ScreenModel::kCols; ++c) s += static_cast<char>(m.cell(row, c).ch);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST(ScreenModel, LineFeedsScrollTheWindowNotTheStatusLines) {
  ScreenModel m;
  m.put_text(24, 1, "status one", 0x70);
  m.put_text(25, 1, "status two", 0x70);
  for (int i = 1; i <= 30; ++i) m.write("line " + std::to_string(i) + "\r\n", true);
  EXPECT_EQ(row_text(m, 1), "line 9");
  EXPECT_EQ(row_text(m, 22), "line 30");
  EXPECT_EQ(row_text(m, 23), "");
  EXPECT_EQ(row_text(m, 24), "status one");
  EXPECT_EQ(row_text(m, 25), "status two");
  EXPECT_EQ(m.row(), 23);
  EXPECT_EQ(m.col(), 1);
}

TEST(ScreenModel, WrapsPastColumn80) {
  ScreenModel m;
  // The 81st character wraps to row 2, column 1, which leaves the cursor at column 2.
  m.write(std::string(81, 'x'), false);
  EXPECT_EQ(m.row(), 2);
  EXPECT_EQ(m.col(), 2);
  EXPECT_EQ(m.cell(2, 1).ch, 'x');
}

TEST(ScreenModel, ColourSequencesSetTheAttribute) {
  struct Case {
    const char* seq;
    uint8_t attr;
  } cases[] = {
      {"\x1b[0;1;37;40m", 0x0F}, {"\x1b[0;1;37;44m", 0x1F}, {"\x1b[0;0;30;47m", 0x70},
      {"\x1b[1;5;33;40m", 0x8E}, {"\x1b[0;31m", 0x04},      {"\x1b[0m", 0x07},
      {"\x1b[34;40m", 0x01},     {"\x1b[1;36m", 0x0B},      {"\x1b[m", 0x07},
  };
  // Attributes are PC style: background times 16 plus foreground, with bold adding 8 and blink
  // adding 0x80. ANSI yellow, 33, becomes PC colour 6, so 1;5;33;40 gives 0x80 + 8 + 6 = 0x8E.
  for (const Case& c : cases) {
    ScreenModel m;
    m.write(std::string(c.seq) + "A", true);
    EXPECT_EQ(m.cell(1, 1).attr, c.attr) << c.seq + 1;
    EXPECT_EQ(m.cell(1, 1).ch, 'A');
  }
}

TEST(ScreenModel, CursorAndClearing) {
  ScreenModel m;
  m.put_text(24, 1, "status", 0x70);
  m.write("\x1b[5;10Hhere", true);
  EXPECT_EQ(m.cell(5, 10).ch, 'h');
  m.write("\x1b[5;12H\x1b[K", true);
  EXPECT_EQ(row_text(m, 5), "         he");
  m.write("\x1b[25;1Hlow", true);  // held to the window's bottom row
  EXPECT_EQ(row_text(m, 23), "low");
  EXPECT_EQ(row_text(m, 24), "status");
  m.write("\x1b[2J", true);  // clears the window and homes, as ANSI.SYS did
  EXPECT_EQ(row_text(m, 23), "");
  EXPECT_EQ(row_text(m, 24), "status");
  EXPECT_EQ(m.row(), 1);
  EXPECT_EQ(m.col(), 1);
  // Backspace moves left without erasing, so "ab", backspace, space, backspace leaves "a" with the
  // cursor on column 2.
  m.write("ab\b \b", false);
  EXPECT_EQ(row_text(m, 1), "a");
  EXPECT_EQ(m.col(), 2);
}

TEST(ScreenModel, SequencesSplitAcrossWrites) {
  ScreenModel m;
  m.write("\x1b[0;1;", true);
  m.write("31;40mR", true);
  EXPECT_EQ(m.cell(1, 1).ch, 'R');
  EXPECT_EQ(m.cell(1, 1).attr, 0x0C);
}

TEST(ScreenModel, PlainWritesShowEscape) {
  ScreenModel m;
  m.write("\x1b[2J", false);
  EXPECT_EQ(m.cell(1, 1).ch, 27);
  EXPECT_EQ(m.cell(1, 2).ch, '[');
}

TEST(ScreenModel, GarbageNeverLeavesTheScreen) {
  ScreenModel m;
  std::string junk = "\x1b[99999;99999H\x1b[999A\x1b[999D\x1b[;;;;;;;;;;;;;;;;;;;;;m\x1b[?25l\x1b[1;2;3;4;5;6;7;8;9;10;11H";
  // Each round holds one BEL, so take_bells counts 100.
  for (int i = 0; i < 100; ++i) m.write(junk + "xyz\x07\t\x1b", true);
  EXPECT_GE(m.row(), 1);
  EXPECT_LE(m.row(), 23);
  EXPECT_GE(m.col(), 1);
  EXPECT_LE(m.col(), 80);
  EXPECT_EQ(m.take_bells(), 100);
}

}  // namespace
