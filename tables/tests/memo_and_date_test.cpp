/*
 * Tests the memo store and the date conversions in the tables API. MemoTest creates a fresh
 * 16-field catalog table for each test and holds one handle on it. memo_write stores the memo's
 * starting block through its int32_t pointer, memo_read reads it back, and the raw DBT bytes are
 * checked to pin down the block layout. The date tests map text to day numbers with date_to_day
 * and check the reverse with day_to_date.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "tables/catalog_layout.h"
#include "tables/tables.h"
#include "tables/tests/test_dir.h"

namespace {

// Reads the whole file as raw bytes, so embedded nul and end-mark bytes stay in the string.
std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class MemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(table_create("QMART", 16, kCatalogFields), 0);
    t = table_open("QMART");
    ASSERT_GT(t, 0);
  }
  void TearDown() override { table_close(t); }
  ScratchDirectory dir;
  int t = -1;
  char buffer[kMemoBufferSize];
};

TEST_F(MemoTest, MemosTakeWholeBlocksAndEndWithTwoMarks) {
  int32_t first = -7, second = -7;
  ASSERT_EQ(memo_write(t, &first, "Fast modem"), 0);
  std::string text(600, 'a');
  ASSERT_EQ(memo_write(t, &second, text.c_str()), 0);
  // The 10-character memo plus its two end marks fits in block 1, so the second memo starts at
  // block 2; its 600 characters plus two marks are 602 bytes and spill into block 3.
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  EXPECT_EQ(memo_read(t, first, buffer, sizeof buffer), 10);
  EXPECT_STREQ(buffer, "Fast modem");
  EXPECT_EQ(memo_read(t, second, buffer, sizeof buffer), 600);

  std::string dbt = file_bytes("QMART.DBT");
  EXPECT_EQ(dbt.size(), 4u * 512);  // header, one block, two blocks
  // The header's leading byte holds the block count: blocks 0 to 3 are in use, so it is 4.
  EXPECT_EQ(dbt[0], 4);
  EXPECT_EQ(dbt.substr(512, 12), "Fast modem\x1a\x1a");
  EXPECT_EQ(dbt.substr(1024 + 600, 2), "\x1a\x1a");
}

TEST_F(MemoTest, EmptyTextWritesNothingAndBlockZeroIsNoMemo) {
  int32_t slot = 55;
  // Empty text allocates no block and leaves the caller's slot untouched, so the file stays at its
  // 512-byte header.
  ASSERT_EQ(memo_write(t, &slot, ""), 0);
  EXPECT_EQ(slot, 55);
  EXPECT_EQ(file_bytes("QMART.DBT").size(), 512u);
  std::strcpy(buffer, "junk");
  // Block 0 means no memo, so it reads as an empty string of length 0; a negative block or one
  // past the file is refused with -1.
  EXPECT_EQ(memo_read(t, 0, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(memo_read(t, -1, buffer, sizeof buffer), -1);
  EXPECT_EQ(memo_read(t, 9, buffer, sizeof buffer), -1) << "past the end of the file";
}

TEST_F(MemoTest, ReadsStopAtTheLimitOrTheBuffer) {
  std::string big(40000, 'z');
  int32_t block;
  ASSERT_EQ(memo_write(t, &block, big.c_str()), 0);
  // The 40000-character memo is cut at kMemoTextMax; with an 8-byte buffer, only 7 characters fit
  // beside the terminating nul.
  EXPECT_EQ(memo_read(t, block, buffer, sizeof buffer), kMemoTextMax);
  EXPECT_EQ(std::strlen(buffer), static_cast<size_t>(kMemoTextMax));
  char small[8];
  EXPECT_EQ(memo_read(t, block, small, sizeof small), 7);
  EXPECT_STREQ(small, "zzzzzzz");
}

TEST_F(MemoTest, EndMarkInsideTheTextEndsTheMemo) {
  int32_t block;
  ASSERT_EQ(memo_write(t, &block, "before\x1a" "after"), 0);
  EXPECT_EQ(memo_read(t, block, buffer, sizeof buffer), 6);
  EXPECT_STREQ(buffer, "before");
}

TEST_F(MemoTest, TwoHandlesNeverShareBlocks) {
  int other = table_open("QMART");
  int32_t a, b;
  ASSERT_EQ(memo_write(t, &a, "first"), 0);
  ASSERT_EQ(memo_write(other, &b, "second"), 0);
  EXPECT_NE(a, b);
  // Each handle's write takes a fresh block, and either handle can read the other's memo.
  EXPECT_EQ(memo_read(t, b, buffer, sizeof buffer), 6);
  table_close(other);
}

TEST(DateTest, TextToDayNumber) {
  struct Case {
    const char* text;
    long day;
  } cases[] = {
      {"01/01/00", 2451545},  // two-digit years 00-79 are this century
      {"12/31/99", 2451544}, {"10/05/95", 2449996}, {"02/29/80", 2444299},
      {"12/12/26", 2461387}, {"01/01/2000", 2451545}, {"10-05-95", 2449996},
      {"1/2/95", 2449720},   {"", 0},                 {"        ", 0},
      {"02/30/95", -1},      {"13/01/95", -1},        {"00/10/95", -1},
      {"10/05/5", -1},       {"10/05/955", -1},       {"10/05/95x", -1},
      {"ab/cd/ef", -1},      {"10/", -1},             {"10/05", -1},
  };
  // Empty or all-blank text means no date (0); bad days, months or separators and years that are
  // not two or four digits give -1. Years 80 to 99 fall in the 1900s, so 12/31/99 is one day
  // before 01/01/00.
  for (const Case& c : cases) EXPECT_EQ(date_to_day(c.text), c.day) << '"' << c.text << '"';
  EXPECT_EQ(date_to_day(nullptr), -1);
}

TEST(DateTest, DayNumbersGoBackToDates) {
  for (long day : {2451545L, 2444299L, 2415021L, 2488070L, 1721426L}) {
    int y, m, d;
    ASSERT_TRUE(day_to_date(day, &y, &m, &d));
    char text[16];
    // The year is written with four digits, so the two-digit century rule plays no part and each
    // day number must come back unchanged. Day 0 has no date.
    snprintf(text, sizeof text, "%02d/%02d/%04d", m, d, y);
    EXPECT_EQ(date_to_day(text), day) << text;
  }
  int y, m, d;
  EXPECT_FALSE(day_to_date(0, &y, &m, &d));
}

}  // namespace
