// The debug windows' screen model: writing, wrapping, scrolling, control
// characters and the window errors.
#include <gtest/gtest.h>

#include "uploader/debug_windows.h"

namespace {

class UploaderWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    windows_set_output(-1);
    windows_close_all();
  }
  void TearDown() override { windows_close_all(); }
  static std::string cells(int row, int from, int count) { return screen_row_text(row).substr(from, count); }
};

TEST_F(UploaderWindows, Errors) {
  EXPECT_EQ(window_write(3, "x"), WINDOW_NO_SUCH);
  EXPECT_EQ(window_write(-1, "x"), WINDOW_NO_SUCH);
  EXPECT_EQ(window_write(0, "x"), WINDOW_NOT_OPEN);  // outside debug mode writes are dropped
  EXPECT_EQ(window_open(0, 12, 0, 23, 79), 0);
  EXPECT_EQ(window_open(0, 12, 0, 23, 79), WINDOW_ALREADY_OPEN);
  // Off the screen: open, but nothing is drawn.
  EXPECT_EQ(window_open(1, 20, 0, 30, 79), 0);
  EXPECT_TRUE(window_is_open(1));
  EXPECT_EQ(window_write(1, "hidden"), 0);
}

TEST_F(UploaderWindows, WritesWrapsAndScrolls) {
  ASSERT_EQ(window_open(2, 2, 10, 4, 14), 0);  // 3 rows of 5 columns
  window_clear(2);
  window_write(2, "abcdefg");
  EXPECT_EQ(cells(2, 10, 5), "abcde");
  EXPECT_EQ(cells(3, 10, 5), "fg   ");
  window_write(2, "\nxy");  // a line feed starts a new line
  EXPECT_EQ(cells(4, 10, 5), "xy   ");
  window_write(2, "\nz");
  EXPECT_EQ(cells(2, 10, 5), "fg   ");  // scrolled up one row
  EXPECT_EQ(cells(3, 10, 5), "xy   ");
  EXPECT_EQ(cells(4, 10, 5), "z    ");
  EXPECT_EQ(cells(2, 9, 1), " ");  // nothing outside the rectangle
  EXPECT_EQ(cells(2, 15, 1), " ");
}

TEST_F(UploaderWindows, BackspaceAndControlCharacters) {
  ASSERT_EQ(window_open(0, 0, 0, 0, 79), 0);
  window_clear(0);
  window_write(0, "ab\bc");
  EXPECT_EQ(cells(0, 0, 3), "ac ");
  window_write(0, std::string("\x07\x7f\x01", 3));
  EXPECT_EQ(cells(0, 2, 3), "   ");
  window_write(0, "\r\b\bq");  // never left of the edge
  EXPECT_EQ(cells(0, 0, 1), "q");
}

TEST_F(UploaderWindows, AttributesAndClear) {
  ASSERT_EQ(window_open(2, 11, 0, 11, 79), 0);
  window_set_attribute(2, kAttributeReverse);
  window_clear(2);
  window_write(2, " status");
  EXPECT_EQ(screen_attribute(11, 0), kAttributeReverse);
  EXPECT_EQ(screen_attribute(11, 79), kAttributeReverse);
  EXPECT_EQ(cells(11, 0, 7), " status");
  window_clear(2);
  EXPECT_EQ(cells(11, 0, 7), "       ");
}

}  // namespace
