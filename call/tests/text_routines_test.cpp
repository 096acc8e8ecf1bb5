/*
 * Checks the text routines case by case: trimming, padding and cutting, case-blind search and
 * counting, both replace forms, and file_exists on a DOS-style name.
 */
#include "call/text_routines.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace {

using Edit = void (*)(std::string&);

TEST(TextRoutines, TrimAndTrimEnd) {
  struct Case { Edit edit; std::string in, out; };
  // trim drops leading bytes 0 to 32, NUL included, but trim_end keeps a trailing NUL, so the two
  // ends treat NUL differently.
  const Case cases[] = {
      {trim_end, "abc  \t\r\n\v\f", "abc"},
      {trim_end, "  abc", "  abc"},
      {trim_end, std::string("abc\0", 4), std::string("abc\0", 4)},  // NUL is not white space
      {trim, std::string("\0\x01\x1f  abc  ", 10), "abc"},
      {trim, "\x80\x9c" "5  ", "\x80\x9c" "5"},  // codes from 128 up stay at the start
      {trim, "\xff" "a", "\xff" "a"},
      {trim, "   ", ""},
      {trim, "", ""},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    c.edit(text);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

TEST(TextRoutines, PaddingAndCutting) {
  std::string text = "ab";
  pad_right(text, 5);
  EXPECT_EQ(text, "ab   ");
  pad_right(text, 3);
  EXPECT_EQ(text, "ab   ");  // never cuts

  text = "abcdef";
  fit(text, 3);
  EXPECT_EQ(text, "abc");
  // fit pads back out after cutting: "abc" fitted to 5 becomes "abc" followed by two blanks.
  fit(text, 5);
  EXPECT_EQ(text, "abc  ");

  std::string dest = "old";
  copy_at_most(dest, "0123456789", 4);
  EXPECT_EQ(dest, "0123");
  // copy_at_most replaces the old text entirely, even when the source is shorter than n.
  copy_at_most(dest, "01", 4);
  EXPECT_EQ(dest, "01");

  EXPECT_EQ(concat({"SCR\\", "MAINSCR"}), "SCR\\MAINSCR");
  EXPECT_EQ(concat({}), "");

  text = "1,234,567";
  remove_char(text, ',');
  EXPECT_EQ(text, "1234567");
}

TEST(TextRoutines, SearchWithoutRegardToCase) {
  struct Case { const char* text; const char* word; size_t found, count; };
  // With "aaaa" the second search starts at 2, after the first match, so the count is 2; with
  // "aaa" only one character is left after the match, so the count is 1.
  const Case cases[] = {
      {"Modem 14.4 MODEM", "modem", 0, 2},
      {"aaaa", "aa", 0, 2},           // non-overlapping
      {"aaa", "aa", 0, 1},
      {"keyboard", "BOARD", 3, 1},
      {"abc", "abcd", std::string::npos, 0},
      {"abc", "", std::string::npos, 0},
      {"\x84" "bc", "\x8e" "BC", std::string::npos, 0},  // only a-z fold
  };
  for (const Case& c : cases) {
    EXPECT_EQ(find_nocase(c.word, c.text), c.found) << c.text << " / " << c.word;
    EXPECT_EQ(count_occurrences(c.text, c.word), c.count) << c.text << " / " << c.word;
  }
}

TEST(TextRoutines, ReplaceNocaseAndReplaceToken) {
  std::string text = "Dear name, NAME";
  EXPECT_TRUE(replace_nocase(text, "NAME", "Ann"));
  EXPECT_EQ(text, "Dear Ann, NAME");
  EXPECT_FALSE(replace_nocase(text, "zip", "x"));

  std::string line = "Name: @NAME@ @NAME@";
  // Worked number: "Name: " is 6 characters and the value 10, so the position after the value is
  // 16, and the next token is at 17, past the blank.
  size_t after = replace_token(line, "@NAME@", "Bob @NAME@");
  EXPECT_EQ(line, "Name: Bob @NAME@ @NAME@");
  EXPECT_EQ(after, 16u);  // just after the value: the value's own "@NAME@" is not taken again
  EXPECT_EQ(line.find("@NAME@", after), 17u);

  line = "@name@";
  EXPECT_EQ(replace_token(line, "@NAME@", "x"), std::string::npos);  // exact match only
  EXPECT_EQ(replace_token(line, "", "x"), std::string::npos);
  // An empty value deletes the token, and the returned position is where the token began.
  EXPECT_EQ(replace_token(line, "@name@", ""), 0u);
  EXPECT_EQ(line, "");
}

TEST(TextRoutines, FileExistsFindsDosNames) {
  std::string dir = "/tmp/qm-text-" + std::to_string(getpid());
  // The file is created in lower case under a lower-case directory, while the lookups use upper
  // case and a backslash, so they rely on dos_path matching names that way.
  ASSERT_EQ(system(("mkdir -p " + dir + "/scr").c_str()), 0);
  std::ofstream(dir + "/scr/mainscr") << "x";
  EXPECT_TRUE(file_exists(dir + "/SCR\\MAINSCR"));
  EXPECT_FALSE(file_exists(dir + "/SCR\\NONE"));
  EXPECT_FALSE(file_exists(""));
  ASSERT_EQ(system(("rm -rf " + dir).c_str()), 0);
}

}  // namespace
