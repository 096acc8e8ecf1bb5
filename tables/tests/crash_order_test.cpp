// The order of writes that keeps shared tables and indexes sound when a
// process dies between two of them, shown on the files themselves: what a
// crash between the steps leaves, and that the next writer carries on.
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tables/tables.h"
#include "tables/tests/test_dir.h"

namespace {

#pragma pack(push, 1)
struct Item {
  char category[15 + 1];
  char name[20 + 1];
  double price;
  int32_t note;
};
#pragma pack(pop)

constexpr FieldDef kFields[] = {{"CATEGORY", 'C', 15, 0}, {"NAME", 'C', 20, 0}, {"PRICE", 'N', 8, 2},
                                {"NOTE", 'M', 10, 0}};

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void put_bytes(const std::string& path, long offset, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  std::fseek(f, offset, SEEK_SET);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

Item item(const char* category, const char* name, double price) {
  Item i{};
  std::strcpy(i.category, category);
  std::strcpy(i.name, name);
  i.price = price;
  return i;
}

class CrashOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(table_create("ITEMS", 4, kFields), 0);
    table = table_open("ITEMS");
    ASSERT_GT(table, 0);
    ASSERT_EQ(record_struct_size(table), static_cast<long>(sizeof(Item)));
  }
  void TearDown() override { table_close(table); }

  ScratchDirectory dir;
  int table = -1;
};

TEST_F(CrashOrder, AnAppendedRecordIsWholeFromTheMomentItIsCounted) {
  Item first = item("MODEMS", "FAST MODEM", 199.95);
  ASSERT_EQ(memo_write(table, &first.note, "fourteen point four"), 0);
  ASSERT_EQ(record_append(table, &first), 1);
  Item read{};
  ASSERT_EQ(record_read(table, 1, &read), 0);
  EXPECT_STREQ(read.name, "FAST MODEM          ");
  double price = read.price;  // fields of a packed record are copied out, never bound
  EXPECT_EQ(price, 199.95);
  char memo[kMemoBufferSize];
  EXPECT_EQ(memo_read(table, read.note, memo, sizeof memo), 19);

  // A value that does not fit appends nothing at all.
  const std::string before = file_bytes("ITEMS.DBF");
  Item too_dear = item("MODEMS", "GOLD MODEM", 123456789.0);
  EXPECT_EQ(record_append(table, &too_dear), -1);
  EXPECT_EQ(table_count(table), 1);
  EXPECT_EQ(file_bytes("ITEMS.DBF"), before);
}

TEST_F(CrashOrder, ARecordWrittenButNotCountedIsNotThereAndIsWrittenOver) {
  Item a = item("MODEMS", "FIRST", 1), b = item("CABLES", "SECOND", 2), c = item("DISKS", "THIRD", 3);
  ASSERT_EQ(record_append(table, &a), 1);
  ASSERT_EQ(record_append(table, &b), 2);
  // A crash after the record's bytes and before the count: the header still says 1.
  put_bytes("ITEMS.DBF", 4, std::string("\x01\x00\x00\x00", 4));
  int reader = table_open("ITEMS");
  EXPECT_EQ(table_count(reader), 1);
  Item read{};
  EXPECT_EQ(record_read(reader, 2, &read), -1);
  ASSERT_EQ(record_append(table, &c), 2);
  ASSERT_EQ(record_read(reader, 2, &read), 0);
  EXPECT_STREQ(read.name, "THIRD               ");
  table_close(reader);
}

TEST_F(CrashOrder, AMemoWrittenBeforeACrashIsNeverHandedOutAgain) {
  Item a = item("MODEMS", "FIRST", 1);
  ASSERT_EQ(memo_write(table, &a.note, "written, and then the writer died"), 0);
  // No record names it.  The next memo goes after it, not over it.
  Item b = item("CABLES", "SECOND", 2);
  ASSERT_EQ(memo_write(table, &b.note, "the next one"), 0);
  int32_t first = a.note, second = b.note;
  EXPECT_GT(second, first);
  char memo[kMemoBufferSize];
  EXPECT_EQ(memo_read(table, first, memo, sizeof memo), 33);
}

// An index change in a shared index leaves every page of the index as it was
// committed untouched: only pages past the old end and the header change, so
// a process killed half-way leaves the old tree whole.
TEST_F(CrashOrder, AnIndexChangeWritesNewPagesAndSwitchesTheRootLast) {
  ASSERT_EQ(index_create("ITEMS", 15, 'C', 1, "UPPER(CATEGORY)"), 0);
  int x = index_open("ITEMS");
  for (int r = 1; r <= 200; ++r) ASSERT_EQ(index_add_key(x, ("CAT" + std::to_string(r % 17)).c_str(), r), 0);
  for (int round = 0; round < 30; ++round) {
    const std::string before = file_bytes("ITEMS.NDX");
    ASSERT_EQ(index_add_key(x, ("CAT" + std::to_string(round % 5)).c_str(), 300 + round), 0);
    const std::string after = file_bytes("ITEMS.NDX");
    ASSERT_GT(after.size(), before.size());
    // The header's root and page count change; every committed page stays.
    EXPECT_EQ(after.substr(8, 504), before.substr(8, 504));
    EXPECT_EQ(after.substr(512, before.size() - 512), before.substr(512)) << "round " << round;
  }
  // The tree the header now names holds every entry.
  long entries = 0;
  for (long r = index_top(x, nullptr); r > 0; r = index_next(x, nullptr)) ++entries;
  EXPECT_EQ(entries, 230);
  index_close(x);
}

// A handle taken from the files a program has open keeps reading them after
// other files have been renamed over their names.
TEST_F(CrashOrder, HandlesOpenedAgainKeepTheFilesAfterTheNamesMoveOn) {
  Item a = item("MODEMS", "OLD ITEM", 1);
  ASSERT_EQ(memo_write(table, &a.note, "old memo"), 0);
  ASSERT_EQ(record_append(table, &a), 1);
  ASSERT_EQ(index_create("ITEMS", 15, 'C', 1, "UPPER(CATEGORY)"), 0);
  int x = index_open("ITEMS");
  ASSERT_EQ(index_add_key(x, "MODEMS", 1), 0);

  ASSERT_EQ(table_create("NEWSET", 4, kFields), 0);
  ASSERT_EQ(index_create("NEWSET", 15, 'C', 1, "UPPER(CATEGORY)"), 0);
  for (const char* ext : {".DBF", ".DBT", ".NDX"})
    ASSERT_EQ(::rename((std::string("NEWSET") + ext).c_str(), (std::string("ITEMS") + ext).c_str()), 0);

  int t2 = table_open_again(table), x2 = index_open_again(x);
  ASSERT_GT(t2, 0);
  ASSERT_GT(x2, 0);
  EXPECT_EQ(table_count(t2), 1);
  Item read{};
  ASSERT_EQ(record_read(t2, 1, &read), 0);
  char memo[kMemoBufferSize];
  EXPECT_EQ(memo_read(t2, read.note, memo, sizeof memo), 8);
  EXPECT_EQ(index_seek(x2, "MODEMS"), 1);
  int by_name = table_open("ITEMS");
  EXPECT_EQ(table_count(by_name), 0);
  table_close(by_name);
  table_close(t2);
  index_close(x2);
  index_close(x);
  EXPECT_EQ(table_open_again(-5), -1);
}

}  // namespace
