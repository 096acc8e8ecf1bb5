// The stacked-word splitter on its own lines: words, separators, the buffer
// it leaves behind and where it starts again.
#include "door/word_splitter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Split {
  std::vector<std::string> words;
  bool reads_empty_after;  // the line's first byte is 0 once the words are used up
};

Split split_all(const std::string& text, size_t word_size = 128) {
  char line[128] = {};
  std::memcpy(line, text.data(), text.size());
  std::vector<char> word(word_size, 'x');
  WordSplitter splitter;
  Split out;
  while (splitter.next(line, word)) {
    out.words.emplace_back(word.data());
    EXPECT_NE(line[0], 0) << text << ": a line with words left reads as not empty";
  }
  EXPECT_TRUE(splitter.used_up()) << text;
  out.reads_empty_after = line[0] == 0;
  return out;
}

TEST(WordSplitter, WordsOfALine) {
  struct Case {
    std::string line;
    std::vector<std::string> words;
  } cases[] = {
      {"N;S 3", {"N", "S", "3"}},
      {"7", {"7"}},
      {"  7;;3  ", {"7", "3"}},
      {";;; ", {}},
      {"", {}},
      {"LONGWORD;X", {"LONGWORD", "X"}},
      {"A B;C D", {"A", "B", "C", "D"}},
  };
  for (const Case& c : cases) {
    Split got = split_all(c.line);
    EXPECT_EQ(got.words, c.words) << c.line;
    EXPECT_TRUE(got.reads_empty_after) << c.line;
  }
}

TEST(WordSplitter, AWordIsCutToItsBuffer) {
  Split got = split_all("ABCDEFGH 12", 4);
  EXPECT_EQ(got.words, (std::vector<std::string>{"ABC", "12"}));
}

TEST(WordSplitter, UsedUpStaysUsedUpUntilRestarted) {
  char line[16] = "7";
  char word[16] = {};
  WordSplitter splitter;
  ASSERT_TRUE(splitter.next(line, word));
  EXPECT_FALSE(splitter.used_up());
  EXPECT_FALSE(splitter.next(line, word));
  EXPECT_STREQ(word, "");
  EXPECT_TRUE(splitter.used_up());

  // An empty line gives nothing at once and leaves the last word alone.
  std::strcpy(word, "KEPT");
  EXPECT_FALSE(splitter.next(line, word));
  EXPECT_STREQ(word, "KEPT");

  // A new line read into the same buffer: split from its beginning.
  std::strcpy(line, "12;34");
  splitter.restart();
  EXPECT_FALSE(splitter.used_up());
  ASSERT_TRUE(splitter.next(line, word));
  EXPECT_STREQ(word, "12");
  ASSERT_TRUE(splitter.next(line, word));
  EXPECT_STREQ(word, "34");
}

TEST(WordSplitter, WithoutARestartTheSplitGoesOnWhereItStopped) {
  // A routine that overwrites the line without a new input: the splitter
  // continues at its own place, as the line's words were taken so far.
  char line[16] = "1;3";
  char word[16] = {};
  WordSplitter splitter;
  ASSERT_TRUE(splitter.next(line, word));
  EXPECT_STREQ(word, "1");
  std::strcpy(line, "ABCDE");
  ASSERT_TRUE(splitter.next(line, word));
  EXPECT_STREQ(word, "CDE");
}

}  // namespace
