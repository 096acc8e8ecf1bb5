// The pure pieces of browsing: the category file's lines, answers read as
// numbers, the description's rows and the search's progress marks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "call/answer_number.h"
#include "store/category_list.h"
#include "store/description.h"
#include "store/search_scan.h"

namespace {

using Lines = std::vector<std::string>;

TEST(CategoryList, LinesAndLineEnds) {
  struct Case { std::string text; Lines lines; };
  // The cases show lines keep their "\n", a line is cut to 35 bytes before its end (100 X's give
  // 35), and empty text gives no lines.
  const std::string a = "ALPHA          ", b = "BETA           ";
  const Case cases[] = {
      {"", {}},
      {a, {a}},
      {a + "\n" + b, {a + "\n", b}},
      {a + "\n" + b + "\n", {a + "\n", b + "\n"}},  // a final line end adds nothing
      {"\n\n", {"\n", "\n"}},                       // blank categories are categories
      {std::string(100, 'X') + "\nB", {std::string(35, 'X') + "\n", "B"}},
      {std::string(100, 'X'), {std::string(35, 'X')}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_category_list(c.text), c.lines) << c.text;
}

TEST(CategoryList, AtMost1500) {
  std::string text;
  // 2000 lines go in; only the first 1500 are kept, the last being "C1499".
  for (int i = 0; i < 2000; ++i) text += "C" + std::to_string(i) + "\n";
  Lines lines = parse_category_list(text);
  ASSERT_EQ(lines.size(), 1500u);
  EXPECT_EQ(lines.back(), "C1499\n");
}

TEST(AnswerNumber, ReadsLikeAtolWithoutOverflow) {
  struct Case { const char* text; long value; };
  // Leading blanks and one sign are read, then digits up to the first non-digit; "- 5" gives 0
  // because the blank follows the sign, and huge values clamp to plus or minus 2000000000.
  const Case cases[] = {
      {"", 0},        {"X", 0},         {"12", 12},        {"  7;3", 7},      {"-5", -5},
      {"+9", 9},      {"5X", 5},        {"\x01", 0},       {"0", 0},          {"- 5", 0},
      {"99999999999999999999999", 2000000000L},  {"-99999999999999999999", -2000000000L},
  };
  for (const Case& c : cases) EXPECT_EQ(answer_number(c.text), c.value) << c.text;
}

TEST(Description, NoMemoForm) {
  // An empty memo, or the one-byte "x", gives the description with its trailing blanks trimmed, a
  // comma and the fallback sentence; "ok" comes back as it is.
  EXPECT_EQ(description_text("", "MODEM 14.4        "), "MODEM 14.4,\nSorry no detailed information available");
  EXPECT_EQ(description_text("x", "A"), "A,\nSorry no detailed information available");
  EXPECT_EQ(description_text("ok", "A"), "ok");
  // Cut to fit 2000 bytes with the NUL.
  EXPECT_EQ(description_text(std::string(5000, 'm'), "A").size(), 1999u);
}

TEST(Description, RowsOf79) {
  std::string hundred(100, 'h');
  // Lines end at CR LF, and a 100-byte line wraps into rows of 79 and 21.
  Lines rows = description_rows("one\r\n" + hundred + "\r\nthree", 10);
  EXPECT_EQ(rows, (Lines{"one", std::string(79, 'h'), std::string(21, 'h'), "three"}));

  std::string twelve;
  for (int i = 1; i <= 12; ++i) twelve += "line " + std::to_string(i) + "\r\n";
  rows = description_rows(twelve, 10);
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows.back(), "line 10");

  // A line of exactly 79 bytes makes no extra empty row, and a bare LF also ends a line.
  EXPECT_EQ(description_rows(std::string(79, 'e') + "\nnext", 10), (Lines{std::string(79, 'e'), "next"}));
  EXPECT_EQ(description_rows("a\nb\x1A" "hidden", 10), (Lines{"a", "b"}));  // Ctrl-Z ends a text file
  EXPECT_EQ(description_rows("a\n\nb", 10), (Lines{"a", "", "b"}));
}

TEST(Search, ProgressMarks) {
  struct Case { long count; std::vector<long> marks; };
  // For count 5 the products 0.5, 1.0, 1.5, ... truncate to 0, 1, 1, ...; for 32767, 3276.7 gives
  // 3276; count 0 gives all zeros.
  const Case cases[] = {
      {10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {5, {0, 1, 1, 2, 2, 3, 3, 4, 4, 5}},
      {32767, {3276, 6553, 9830, 13106, 16383, 19660, 22936, 26213, 29490, 32767}},
      {0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    ProgressMarks p = progress_marks(c.count);
    EXPECT_EQ(std::vector<long>(p.marks, p.marks + 10), c.marks) << c.count;
  }
}

}  // namespace
