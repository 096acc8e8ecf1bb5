/*
 * Tests the DOS text and binary file helpers. These cover CRLF decoding and encoding with Ctrl-Z
 * as the end of text, a line reader whose end flag behaves like fgets, whole-file writes and
 * appends, and atomic replacement with a mode. They also cover fixed-size NUL-padded slots inside
 * a record and path_problem's reason why a path cannot serve as a file. Scratch files live in /tmp
 * and carry a stem and the process number.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/binary_file.h"
#include "platform/path_problem.h"
#include "platform/text_file.h"

namespace {

// The process number keeps test runs that happen at the same time from sharing a file.
std::string scratch_file(const char* stem) {
  return std::string("/tmp/qm-files-") + stem + "-" + std::to_string(getpid());
}

TEST(DosText, DecodeAndEncode) {
  struct Case { std::string raw, text; };
  // In "\r\r\n" only the CR right before the LF is dropped, so the first CR stays.
  const Case cases[] = {
      {"a\r\nb\r\n", "a\nb\n"},
      {"a\rb\n", "a\rb\n"},          // a lone CR stays
      {"abc\x1a" "def", "abc"},      // Ctrl-Z ends the text
      {"\r\r\n", "\r\n"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(dos_text_decode(c.raw), c.text) << c.raw;
  EXPECT_EQ(dos_text_encode("a\nb\n"), "a\r\nb\r\n");
  EXPECT_EQ(dos_text_encode("no end"), "no end");
}

TEST(DosText, LineReaderSeesTheEndLikeFgets) {
  DosTextReader reader;
  std::string line;

  // hit_end reports whether a read ran into the end of the text, not whether the text has been
  // used up.
  reader.open_text("one\ntwo\n");
  ASSERT_TRUE(reader.read_line(line));
  EXPECT_EQ(line, "one\n");
  ASSERT_TRUE(reader.read_line(line));
  EXPECT_EQ(line, "two\n");
  EXPECT_FALSE(reader.hit_end());  // a complete last line does not reach the end
  EXPECT_FALSE(reader.read_line(line));
  EXPECT_TRUE(reader.hit_end());

  reader.open_text("one\nlast");
  ASSERT_TRUE(reader.read_line(line));
  EXPECT_FALSE(reader.hit_end());
  ASSERT_TRUE(reader.read_line(line));
  EXPECT_EQ(line, "last");
  EXPECT_TRUE(reader.hit_end());  // the last line without a line end ran into the end

  reader.open_text("abcdefgh\n");
  // A limit of 3 returns the first three bytes with no line end, and the next call goes on from
  // the fourth byte.
  ASSERT_TRUE(reader.read_line(line, 3));
  EXPECT_EQ(line, "abc");
  ASSERT_TRUE(reader.read_line(line, 100));
  EXPECT_EQ(line, "defgh\n");
}

TEST(DosText, WriteAndAppendFiles) {
  std::string path = scratch_file("text");
  ASSERT_TRUE(write_text_file(path, "a\nb\n"));
  // The second write appends, and both writes store each \n as \r\n on disk.
  ASSERT_TRUE(write_text_file(path, "c\n", true));
  EXPECT_EQ(read_binary_file(path).value(), "a\r\nb\r\nc\r\n");
  EXPECT_EQ(read_text_file(path).value(), "a\nb\nc\n");
  DosTextReader reader;
  EXPECT_TRUE(reader.open(path));
  unlink(path.c_str());
  // Once the file is unlinked, open fails, and read_text_file likewise gives no value.
  EXPECT_FALSE(reader.open(path));
  EXPECT_FALSE(read_text_file(path).has_value());
}

TEST(BinaryFile, AtomicReplaceSetsTheModeAndLeavesNoTemporaryFile) {
  std::string path = scratch_file("atomic");
  ASSERT_TRUE(write_binary_file(path, "old"));
  // The NUL inside the contents shows that they are written by length, not as a C string; the mode
  // 0600 applies to the new file.
  ASSERT_TRUE(replace_file_atomically(path, std::string("new\0bytes", 9), 0600));
  EXPECT_EQ(read_binary_file(path).value(), std::string("new\0bytes", 9));
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The temporary name is the file name with ".new" and the process number added, and it must be
  // gone after the rename.
  EXPECT_NE(stat((path + ".new" + std::to_string(getpid())).c_str(), &st), 0);
  unlink(path.c_str());
  // A directory that does not exist makes the replacement fail.
  EXPECT_FALSE(replace_file_atomically("/nonexistent-dir/x", "y"));
}

TEST(Slots, ReadStopsAtNulOrSlotOrRecordEnd) {
  // Ten bytes: A, B, NUL, C, D, E, F, G, H, NUL.
  std::string record("AB\0CDEFGH\0", 10);
  struct Case { size_t offset, size; std::string expect; };
  // Offset 8 with size 10 reaches past the 10-byte record and stops at the NUL at offset 9, which
  // gives "H". An offset past the end gives an empty string.
  const Case cases[] = {
      {0, 5, "AB"},
      {3, 3, "CDE"},         // no NUL within the slot: the whole slot
      {3, 7, "CDEFGH"},
      {8, 10, "H"},          // slot reaching past the record: what is there
      {20, 5, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(slot_text(record, c.offset, c.size), c.expect) << c.offset;
}

TEST(Slots, WriteCutsAndPads) {
  std::string record(8, 'x');
  // A 4-byte slot keeps at most three characters and a NUL, so "hello" is stored as "hel" followed
  // by NUL.
  put_slot_text(record, 2, 4, "hello");
  EXPECT_EQ(record, std::string("xxhel\0xx", 8));
  // A shorter text fills the rest of the slot with NULs, which wipes out the old letters.
  put_slot_text(record, 2, 4, "a");
  EXPECT_EQ(record, std::string("xxa\0\0\0xx", 8));
  // A slot beyond the record's end makes the record longer: offset 6 plus size 5 gives 11 bytes.
  put_slot_text(record, 6, 5, "grow");
  EXPECT_EQ(record.size(), 11u);
  EXPECT_EQ(slot_text(record, 6, 5), "grow");
}

TEST(PathProblem, NamesWhatStandsInTheWay) {
  std::string file = scratch_file("problem");
  { FILE* f = std::fopen(file.c_str(), "w"); ASSERT_NE(f, nullptr); std::fclose(f); }
  // An empty answer means that nothing stands in the way.
  EXPECT_EQ(path_problem(file), "");
  EXPECT_EQ(path_problem(file + "-missing"), "No such file or directory");
  // A path below a regular file is reported with the text for ENOTDIR.
  EXPECT_EQ(path_problem(file + "/below-a-file"), "Not a directory");
  EXPECT_EQ(path_problem("/tmp"), "Is a directory");
  EXPECT_EQ(path_problem(""), "No such file or directory");
  ::unlink(file.c_str());
}

}  // namespace
