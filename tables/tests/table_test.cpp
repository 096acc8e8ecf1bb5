/*
 * Tests the DBF table layer against the byte layout that dBASE readers expect. Each test creates
 * tables with table_create, opens integer handles with table_open, and moves records between the
 * file and a packed C struct with record_read and record_write. It then checks both the struct
 * values and the raw DBF and DBT bytes. A record in the file is one deletion-mark byte followed by
 * the fixed-width text of each field. The first record starts after the 32-byte header, one
 * 32-byte descriptor per field and a terminator byte, and the file ends with a 0x1A byte. Forked
 * processes check appends, table replacement and locking across handles.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "tables/catalog_layout.h"
#include "tables/tables.h"
#include "tables/tests/test_dir.h"

namespace {

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads four bytes at the offset as an unsigned little-endian integer.
uint32_t le32(const std::string& s, size_t at) {
  return static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8 |
         static_cast<unsigned char>(s[at + 2]) << 16 | static_cast<uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24;
}

// Builds a distinct record for index i: for example, i = 3 gives category CAT3, cost 13.25 and
// stock number SKU-00003.
CatalogRecord sample(int i) {
  CatalogRecord r{};
  snprintf(r.category, sizeof r.category, "CAT%d", i % 7);
  snprintf(r.nomencla, sizeof r.nomencla, "Item number %d", i);
  r.cost = 10.25 + i;
  r.markup = 0.2;
  snprintf(r.stockno, sizeof r.stockno, "SKU-%05d", i);
  std::strcpy(r.quantity, "     U");
  std::strcpy(r.taxable, "Y");
  r.weight = 1.5;
  return r;
}

class TableTest : public ::testing::Test {
 protected:
  ScratchDirectory dir;
};

TEST_F(TableTest, NewCatalogFilesAreWhatDbaseWrites) {
  ASSERT_EQ(table_create("Qmart", 16, kCatalogFields), 0);
  std::string dbf = file_bytes("Qmart.DBF");
  ASSERT_EQ(dbf.size(), 32u + 32 * 16 + 1 + 1);
  EXPECT_EQ(static_cast<unsigned char>(dbf[0]), 0x83);
  EXPECT_EQ(le32(dbf, 4), 0u);
  // The header length is 32 plus one 32-byte descriptor per field plus the terminator byte. The
  // record length is one deletion-mark byte plus the 16 field widths, which comes to 205.
  EXPECT_EQ((unsigned char)dbf[8] | (unsigned char)dbf[9] << 8, 32 + 32 * 16 + 1);
  EXPECT_EQ((unsigned char)dbf[10] | (unsigned char)dbf[11] << 8, 1 + 15 + 35 + 15 + 8 + 10 + 25 + 25 + 15 + 15 + 1 + 1 + 10 + 12 + 6 + 1 + 10);
  EXPECT_EQ(dbf.substr(32, 9), std::string("CATEGORY\0", 9));
  EXPECT_EQ(dbf[32 + 11], 'C');
  EXPECT_EQ(dbf[32 + 32 * 2 + 16], 15);  // COST N 15.2
  EXPECT_EQ(dbf[32 + 32 * 2 + 17], 2);
  // The descriptor area ends with this terminator byte, and an empty table has only the end byte
  // after it.
  EXPECT_EQ(dbf[32 + 32 * 16], 0x0D);
  EXPECT_EQ(dbf.back(), 0x1A);
  std::string dbt = file_bytes("Qmart.DBT");
  ASSERT_EQ(dbt.size(), 512u);
  // A new memo file holds only its 512-byte header, whose first four bytes give the next free
  // block, 1.
  EXPECT_EQ(le32(dbt, 0), 1u);
  EXPECT_EQ(dbt[16], 0x03);

  int t = table_open("QMART");  // found without regard to case
  ASSERT_GT(t, 0);
  // The table's in-memory record size must match CatalogRecord, so the struct can be passed
  // directly to record_read and record_write.
  EXPECT_EQ(record_struct_size(t), static_cast<long>(sizeof(CatalogRecord)));
  EXPECT_EQ(table_count(t), 0);
  EXPECT_EQ(table_close(t), 0);
}

TEST_F(TableTest, RecordsRoundTripFieldByField) {
  ASSERT_EQ(table_create("QMART", 16, kCatalogFields), 0);
  int t = table_open("QMART");
  ASSERT_GT(t, 0);
  CatalogRecord in = sample(3);
  std::strcpy(in.category, "A CATEGORY NAME THAT IS TOO LONG");  // overruns into nomencla: cut at 15
  std::strcpy(in.nomencla, "Modem 14400");
  in.lastdate = static_cast<int32_t>(date_to_day("10/05/95"));
  in.dbtext = 1234;
  std::strcpy(in.vtax, "");
  EXPECT_EQ(record_append(t), 1);
  ASSERT_EQ(record_write(t, 1, &in), 0);

  CatalogRecord out;
  ASSERT_EQ(record_read(t, 1, &out), 0);
  EXPECT_STREQ(out.category, "A CATEGORY NAME");
  // Text fields come back padded with blanks to their full width, not trimmed.
  EXPECT_STREQ(out.nomencla, "Modem 14400                        ");  // blanks kept, 35 wide
  EXPECT_DOUBLE_EQ(+out.cost, 13.25);
  EXPECT_DOUBLE_EQ(+out.markup, 0.2);
  EXPECT_EQ(+out.lastdate, +in.lastdate);
  // An empty string is stored as blanks and reads back as a single blank.
  EXPECT_STREQ(out.vtax, " ");
  EXPECT_STREQ(out.quantity, "     U");
  EXPECT_EQ(+out.dbtext, 1234);
  // Record numbers start at 1 and stop at table_count, so 0 and 2 are refused here.
  EXPECT_EQ(record_read(t, 0, &out), -1);
  EXPECT_EQ(record_read(t, 2, &out), -1);
  EXPECT_EQ(record_write(t, 2, &in), -1);
  ASSERT_EQ(table_close(t), 0);

  // The stored text, as other readers see it.
  std::string dbf = file_bytes("QMART.DBF");
  size_t rec = 32 + 32 * 16 + 1;
  // The leading blank is the record's deletion mark, which is blank for a live record.
  EXPECT_EQ(dbf.substr(rec, 1 + 15), " A CATEGORY NAME");
  EXPECT_EQ(dbf.substr(rec + 1 + 15 + 35, 15), "          13.25");
  // Date fields are stored as eight YYYYMMDD digits.
  EXPECT_EQ(dbf.substr(rec + 1 + 15 + 35 + 15, 8), "19951005");
  // The last field is the memo block number, right-aligned in its 10 characters just before the
  // 0x1A end byte.
  EXPECT_EQ(dbf.substr(dbf.size() - 11, 10), "      1234");
  EXPECT_EQ(dbf.back(), 0x1A);
}

TEST_F(TableTest, NumbersAreWrittenWithWidthAndDecimalsOrRefused) {
  struct Case {
    double value;
    unsigned char width, decimals;
    const char* stored;  // null: does not fit, write refused
  } cases[] = {
      {199.95, 9, 2, "   199.95"}, {-3.5, 6, 2, " -3.50"},    {0, 5, 0, "    0"},
      {2.675, 6, 2, "  2.67"},      {0.0005, 6, 3, " 0.001"},   {12345, 5, 0, "12345"},
      {123456, 5, 0, nullptr},      {99999.999, 8, 2, nullptr}, {1.0 / 0.0, 10, 2, nullptr},
  };
  for (const Case& c : cases) {
    FieldDef f[] = {{"AMOUNT", 'N', c.width, c.decimals}};
    ASSERT_EQ(table_create("NUM", 1, f), 0);
    int t = table_open("NUM");
    ASSERT_GT(t, 0);
    ASSERT_EQ(record_append(t), 1);
    double v = c.value;
    EXPECT_EQ(record_write(t, 1, &v), c.stored ? 0 : -1) << c.value;
    ASSERT_EQ(table_close(t), 0);
    // The offset skips the header, the one descriptor, the terminator and the record's deletion
    // mark.
    std::string stored = file_bytes("NUM.DBF").substr(32 + 32 + 1 + 1, c.width);
    // A refused write leaves the field blank.
    EXPECT_EQ(stored, c.stored ? c.stored : std::string(c.width, ' ')) << c.value;
  }
}

// Numbers are formatted without printf; every digit must still be printf's.
TEST_F(TableTest, NumbersMatchPrintfDigitForDigit) {
  // The fixed seed makes the 3000 generated values the same on every run.
  std::mt19937_64 random(42);
  std::vector<double> values = {0.005, 0.015, 0.025, 1.005, 2.5, 3.5, -2.5, 0.125, 1e-300, -1e-300, -0.0,
                                0.49999999999999994, 999999.995, 4503599627370495.5, 9007199254740993.0,
                                1e15, 123456789.125, -0.0049, 5e-16, 0.1 + 0.2};
  for (int i = 0; i < 3000; ++i) {
    double magnitude = std::pow(10.0, static_cast<int>(random() % 24) - 8);
    // Shifting right by 11 leaves 53 random bits, and ldexp scales them into [0, 1). The magnitude
    // then spreads the values from 1e-8 to 1e15.
    double v = std::ldexp(static_cast<double>(random() >> 11), -53) * magnitude;
    // Rounding to thousandths and moving by half a thousandth lands on or next to a rounding tie
    // at the third decimal.
    if (i % 3 == 0) v = std::round(v * 1000) / 1000 + (i % 2 ? 0.0005 : -0.0005);  // near halfway
    values.push_back(random() % 2 ? -v : v);
  }
  for (int decimals : {0, 1, 2, 3, 5, 10, 15}) {
    FieldDef f[] = {{"AMOUNT", 'N', 19, static_cast<unsigned char>(decimals)}};
    ASSERT_EQ(table_create("NUM", 1, f), 0);
    int t = table_open("NUM", TableMode::Bulk);
    std::vector<std::string> expected;
    for (double v : values) {
      char text[400];
      // snprintf's length decides what is expected: text longer than the 19-character field must
      // make the write fail and leave the field blank.
      int n = snprintf(text, sizeof text, "%*.*f", 19, decimals, v);
      long r = record_append(t);
      ASSERT_EQ(record_write(t, r, &v), n <= 19 ? 0 : -1) << v << " with " << decimals;
      expected.push_back(n <= 19 ? text : std::string(19, ' '));
    }
    ASSERT_EQ(table_close(t), 0);
    std::string dbf = file_bytes("NUM.DBF");
    for (size_t i = 0; i < values.size(); ++i) {
      // Each record is 20 bytes, a mark byte plus 19 digits, so record i starts at 65 + 20i and
      // its field starts one byte later.
      ASSERT_EQ(dbf.substr(32 + 32 + 1 + i * 20 + 1, 19), expected[i]) << values[i] << " with " << decimals;
    }
  }
}

TEST_F(TableTest, BlankFieldsReadAsZeroAndBlankDayAndNoMemo) {
  ASSERT_EQ(table_create("QMART", 16, kCatalogFields), 0);
  int t = table_open("QMART");
  ASSERT_EQ(record_append(t), 1);
  CatalogRecord out;
  // The 0x55 fill exposes any part of the struct that record_read fails to overwrite.
  std::memset(&out, 0x55, sizeof out);
  ASSERT_EQ(record_read(t, 1, &out), 0);
  EXPECT_EQ(+out.cost, 0);
  EXPECT_EQ(+out.lastdate, 0);
  EXPECT_EQ(+out.dbtext, 0);
  EXPECT_STREQ(out.category, "               ");
  // Writing them back keeps them blank.
  ASSERT_EQ(record_write(t, 1, &out), 0);
  table_close(t);
  std::string dbf = file_bytes("QMART.DBF");
  // The date field sits after the mark byte and fields of width 15, 35 and 15, and it is still
  // eight blanks after the round trip.
  EXPECT_EQ(dbf.substr(32 + 32 * 16 + 1 + 1 + 15 + 35 + 15, 8), "        ");
  EXPECT_EQ(dbf.substr(dbf.size() - 11, 10), "          ");
}

TEST_F(TableTest, LogicalAndDeletionMark) {
  FieldDef f[] = {{"NAME", 'C', 4, 0}, {"PAID", 'L', 0, 0}};
#pragma pack(push, 1)
  // The packed struct mirrors the record layout: the 4-wide C field takes 5 bytes with its nul,
  // and the L field takes a single char, 6 in all.
  struct { char name[5]; char paid; } rec = {"ABCD", 'T'}, out;
#pragma pack(pop)
  ASSERT_EQ(table_create("LOG", 2, f), 0);
  int t = table_open("LOG");
  ASSERT_EQ(record_struct_size(t), 6);
  ASSERT_EQ(record_append(t), 1);
  ASSERT_EQ(record_append(t), 2);
  ASSERT_EQ(record_write(t, 1, &rec), 0);
  ASSERT_EQ(table_close(t), 0);
  // Mark record 1 deleted as dBASE's DELETE does.
  {
    std::fstream f2("LOG.DBF", std::ios::in | std::ios::out | std::ios::binary);
    // This is record 1's first byte: the 32-byte header, two 32-byte descriptors and the
    // terminator come before it.
    f2.seekp(32 + 64 + 1);
    f2.put('*');
  }
  t = table_open("LOG");
  // record_read returns 1 for a record marked deleted and 0 for a live one, while still filling in
  // the fields.
  EXPECT_EQ(record_read(t, 1, &out), 1);
  // Unary plus copies the packed member into a temporary, so the macro does not bind a reference
  // to it.
  EXPECT_EQ(+out.paid, 'T');
  EXPECT_STREQ(out.name, "ABCD");
  EXPECT_EQ(record_read(t, 2, &out), 0);
  // A logical field that was never written reads as a blank.
  EXPECT_EQ(+out.paid, ' ');
  // A write keeps the mark.
  ASSERT_EQ(record_write(t, 1, &rec), 0);
  EXPECT_EQ(record_read(t, 1, &out), 1);
  table_close(t);
}

TEST_F(TableTest, FieldsFoundByName) {
  ASSERT_EQ(table_create("QMART", 16, kCatalogFields), 0);
  int t = table_open("qmart");
  ASSERT_GT(t, 0);
  EXPECT_EQ(table_field_count(t), 16);
  // Field lookup ignores case, and indexes count from 0.
  EXPECT_EQ(table_field_index(t, "cost"), 2);
  EXPECT_EQ(table_field_index(t, "NOSUCH"), -1);
  FieldDef d;
  ASSERT_EQ(table_field_info(t, 2, &d), 0);
  EXPECT_STREQ(d.name, "COST");
  EXPECT_EQ(d.type, 'N');
  EXPECT_EQ(d.length, 15);
  EXPECT_EQ(d.decimals, 2);
  EXPECT_EQ(table_field_info(t, 16, &d), -1);
  // The offsets given by the table match CatalogRecord's own member offsets, so the record_get
  // helpers can read fields out of a raw buffer.
  EXPECT_EQ(record_field_offset(t, 2), static_cast<long>(offsetof(CatalogRecord, cost)));
  EXPECT_EQ(record_field_offset(t, 15), static_cast<long>(offsetof(CatalogRecord, dbtext)));
  ASSERT_EQ(record_append(t), 1);
  CatalogRecord in = sample(1);
  ASSERT_EQ(record_write(t, 1, &in), 0);
  std::string buffer(record_struct_size(t), '\0');
  ASSERT_EQ(record_read(t, 1, buffer.data()), 0);
  EXPECT_DOUBLE_EQ(record_get_number(buffer.data(), record_field_offset(t, 2)), 11.25);
  EXPECT_STREQ(record_get_text(buffer.data(), record_field_offset(t, 5)), "SKU-00001                ");
  table_close(t);

  // The checks table names two fields alike; the first is the one found.
  FieldDef names[] = {{"F_NAME1", 'C', 20, 0}, {"F_NAME2", 'C', 20, 0}, {"F_NAME2", 'C', 20, 0}};
  ASSERT_EQ(table_create("CHECKS", 3, names), 0);
  t = table_open("CHECKS");
  EXPECT_EQ(table_field_count(t), 3);
  // Duplicate names are accepted, and lookup returns the first match.
  EXPECT_EQ(table_field_index(t, "F_NAME2"), 1);
  table_close(t);
}

TEST_F(TableTest, BadDefinitionsAreRefused) {
  struct Case {
    const char* why;
    FieldDef def;
  } cases[] = {
      {"empty name", {"", 'C', 5, 0}},           {"digit first", {"1ABC", 'C', 5, 0}},
      {"blank in name", {"A B", 'C', 5, 0}},     {"unknown type", {"A", 'X', 5, 0}},
      {"C of length 0", {"A", 'C', 0, 0}},       {"C of 255", {"A", 'C', 255, 0}},
      {"N of 20", {"A", 'N', 20, 0}},            {"N decimals too many", {"A", 'N', 5, 4}},
  };
  for (const Case& c : cases) EXPECT_EQ(table_create("BAD", 1, &c.def), -1) << c.why;
  FieldDef name_without_nul;
  // All eleven copied bytes are non-nul, so the name has no terminator and must be refused.
  std::memcpy(name_without_nul.name, "ABCDEFGHIJK", 11);
  name_without_nul.type = 'C';
  name_without_nul.length = 1;
  EXPECT_EQ(table_create("BAD", 1, &name_without_nul), -1);
  FieldDef ok = {"A", 'C', 5, 0};
  // Zero fields and an empty table name are refused as well.
  EXPECT_EQ(table_create("BAD", 0, &ok), -1);
  EXPECT_EQ(table_create("", 1, &ok), -1);
  FieldDef wide[20];
  for (int i = 0; i < 20; ++i) wide[i] = {"F", 'C', 254, 0};
  // Twenty 254-wide fields pass every check on a single field, so only the total record length can
  // reject this table.
  EXPECT_EQ(table_create("BAD", 20, wide), -1) << "record longer than dBASE accepts";
}

TEST_F(TableTest, HandlesAreCheckedAndReused) {
  EXPECT_EQ(table_open("MISSING"), -1);
  // Handles start above 0, so 0, an unknown number and a handle already closed are all refused.
  EXPECT_EQ(table_count(0), -1);
  EXPECT_EQ(table_count(99), -1);
  EXPECT_EQ(table_close(99), -1);
  ASSERT_EQ(table_create("QMART", 16, kCatalogFields), 0);
  int a = table_open("QMART");
  ASSERT_GT(a, 0);
  ASSERT_EQ(table_close(a), 0);
  EXPECT_EQ(table_close(a), -1);
  // A closed handle's number is handed out again by the next open.
  EXPECT_EQ(table_open("QMART"), a);
  table_close(a);
}

TEST_F(TableTest, CreateIfMissingLeavesAnExistingTableAlone) {
  FieldDef f[] = {{"NAME", 'C', 10, 0}};
  ASSERT_EQ(table_create_if_missing("CHECKS", 1, f, 0600), 0);
  int t = table_open("CHECKS");
  ASSERT_EQ(record_append(t), 1);
  table_close(t);
  // The table already exists under a different letter case, so the call must leave it alone, and
  // the record appended earlier survives.
  ASSERT_EQ(table_create_if_missing("checks", 1, f, 0600), 0);
  t = table_open("CHECKS");
  EXPECT_EQ(table_count(t), 1);
  table_close(t);
  // The mode given to the first call sets the file's permissions.
  EXPECT_EQ(std::filesystem::status("CHECKS.DBF").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // Only CHECKS.DBF is in the directory: no DBT and no temporary file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1) << "no temporary file left";
}

TEST_F(TableTest, BulkWritesAreCompleteAtClose) {
  ASSERT_EQ(table_create("QMART", 16, kCatalogFields), 0);
  int t = table_open("QMART", TableMode::Bulk);
  const int n = 6000;  // several buffer flushes
  std::string long_memo(1500, 'x');
  for (int i = 1; i <= n; ++i) {
    ASSERT_EQ(record_append(t), i);
    CatalogRecord r = sample(i);
    ASSERT_EQ(record_write(t, i, &r), 0);
    // Every third record gets a memo, which is 1500 characters for odd i. The record is written a
    // second time because memo_write only sets r.dbtext in the struct.
    if (i % 3 == 0) {
      ASSERT_EQ(memo_write(t, &r.dbtext, (i % 2 ? long_memo : "memo " + std::to_string(i)).c_str()), 0);
      ASSERT_EQ(record_write(t, i, &r), 0);
    }
  }
  // Reading back while still buffered.
  CatalogRecord back;
  ASSERT_EQ(record_read(t, n, &back), 0);
  EXPECT_STREQ(back.stockno, "SKU-06000                ");
  char memo[kMemoBufferSize];
  // Record 6000 is even, so its memo is the short "memo 6000", 9 characters. The read also comes
  // through while the bulk writes are still buffered.
  EXPECT_EQ(memo_read(t, +back.dbtext, memo, sizeof memo), 9);
  EXPECT_STREQ(memo, "memo 6000");
  EXPECT_EQ(table_count(t), n);
  ASSERT_EQ(table_close(t), 0);

  std::string dbf = file_bytes("QMART.DBF");
  // After close, the record count in header bytes 4 to 7, the file length and the end byte must
  // all show every buffered append.
  EXPECT_EQ(le32(dbf, 4), static_cast<uint32_t>(n));
  EXPECT_EQ(dbf.size(), 32u + 32 * 16 + 1 + static_cast<size_t>(n) * 205 + 1);
  EXPECT_EQ(dbf.back(), 0x1A);
  std::string dbt = file_bytes("QMART.DBT");
  // The DBT header's next-free-block number times 512 must equal the file length, so no block was
  // left half written.
  EXPECT_EQ(static_cast<size_t>(le32(dbt, 0)) * 512, dbt.size());

  // Appending to the finished table in bulk mode again continues its records.
  t = table_open("QMART", TableMode::Bulk);
  ASSERT_EQ(record_append(t), n + 1);
  CatalogRecord extra = sample(n + 1);
  ASSERT_EQ(memo_write(t, &extra.dbtext, "one more"), 0);
  ASSERT_EQ(record_write(t, n + 1, &extra), 0);
  ASSERT_EQ(table_close(t), 0);
  EXPECT_EQ(le32(file_bytes("QMART.DBF"), 4), static_cast<uint32_t>(n + 1));

  t = table_open("QMART");
  ASSERT_EQ(table_count(t), n + 1);
  ASSERT_EQ(record_read(t, n + 1, &back), 0);
  EXPECT_EQ(memo_read(t, +back.dbtext, memo, sizeof memo), 8);
  for (int i = 1; i <= n; ++i) {
    ASSERT_EQ(record_read(t, i, &back), 0);
    // The first 9 stock-number characters are SKU- and the zero-padded index: for example, i = 42
    // gives SKU-00042.
    ASSERT_EQ(std::string(back.stockno, 9), "SKU-" + std::string(5 - std::to_string(i).size(), '0') + std::to_string(i));
    if (i % 3 == 0) {
      long length = memo_read(t, +back.dbtext, memo, sizeof memo);
      ASSERT_EQ(length, i % 2 ? 1500 : static_cast<long>(("memo " + std::to_string(i)).size())) << i;
    } else {
      ASSERT_EQ(+back.dbtext, 0);
    }
  }
  table_close(t);
}

TEST_F(TableTest, AnotherHandleSeesAppendsAndWrites) {
  ASSERT_EQ(table_create("QMART", 16, kCatalogFields), 0);
  int writer = table_open("QMART");
  int reader = table_open("QMART");
  CatalogRecord r = sample(1), out;
  ASSERT_EQ(record_append(writer), 1);
  ASSERT_EQ(record_write(writer, 1, &r), 0);
  // The reader handle sees the writer's append and write at once, with no stale count or cached
  // record.
  EXPECT_EQ(table_count(reader), 1);
  ASSERT_EQ(record_read(reader, 1, &out), 0);
  EXPECT_STREQ(out.quantity, "     U");
  std::strcpy(r.quantity, "     7");
  ASSERT_EQ(record_write(writer, 1, &r), 0);
  ASSERT_EQ(record_read(reader, 1, &out), 0);  // the same record again: read afresh
  EXPECT_STREQ(out.quantity, "     7");
  // The writer's count was 1, yet it reads the record that the reader appended.
  ASSERT_EQ(record_append(reader), 2);  // a record beyond what the writer counted
  ASSERT_EQ(record_read(writer, 2, &out), 0);
  table_close(writer);
  table_close(reader);
}

TEST_F(TableTest, ConcurrentAppendersGetDistinctRecords) {
  FieldDef f[] = {{"WHO", 'N', 3, 0}, {"SEQ", 'N', 5, 0}};
  const int processes = 4, each = 50;
  for (int p = 0; p < processes; ++p) {
    // Each child appends 50 records with its own process number and sequence. Every child may race
    // to create the table first.
    if (fork() == 0) {
      // Every node creates the table when it finds none, as the store does.
      if (table_create_if_missing("CHECKS", 2, f) != 0) _exit(1);
      int t = table_open("CHECKS");
      for (int i = 0; i < each; ++i) {
        long r = record_append(t);
        // The two N fields are read and written as doubles, so the record struct is two doubles.
        double rec[2] = {static_cast<double>(p), static_cast<double>(i)};
        if (r < 0 || record_write(t, r, rec) != 0) _exit(1);
      }
      _exit(table_close(t) == 0 ? 0 : 1);
    }
  }
  for (int p = 0; p < processes; ++p) {
    int status;
    wait(&status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  int t = table_open("CHECKS");
  ASSERT_EQ(table_count(t), processes * each);
  std::set<std::pair<int, int>> seen;
  for (long r = 1; r <= processes * each; ++r) {
    double rec[2];
    ASSERT_EQ(record_read(t, r, rec), 0);
    seen.insert({static_cast<int>(rec[0]), static_cast<int>(rec[1])});
  }
  // Every pair of process and sequence numbers read back must be distinct, so no append took
  // another's record number.
  EXPECT_EQ(seen.size(), static_cast<size_t>(processes * each)) << "an append was lost or overwritten";
  table_close(t);
  std::string dbf = file_bytes("CHECKS.DBF");
  // Each record is 9 bytes: a mark byte plus the 3- and 5-wide fields.
  EXPECT_EQ(dbf.size(), 32u + 64 + 1 + processes * each * 9 + 1);
  EXPECT_EQ(dbf.back(), 0x1A);
}

// The uploader archives the checks table and removes it while a store node
// may hold it open: that node's next append must not go to the removed file.
TEST_F(TableTest, AppendRefusedOnceTheTableWasRemoved) {
  FieldDef f[] = {{"AMOUNT", 'N', 7, 2}};
  ASSERT_EQ(table_create("CHECKS", 1, f), 0);
  int t = table_open("CHECKS");
  ASSERT_EQ(record_append(t), 1);
  ASSERT_EQ(std::remove("CHECKS.DBF"), 0);
  // The append is refused once the file the handle opened is gone, and a fresh create and open
  // works again.
  EXPECT_EQ(record_append(t), -1);
  table_close(t);
  ASSERT_EQ(table_create("CHECKS", 1, f), 0);
  t = table_open("CHECKS");
  EXPECT_EQ(record_append(t), 1);
  int other = table_open("CHECKS");
  // The new file replaces the one that other has open, so other's append must be refused too.
  ASSERT_EQ(table_create("CHECKS", 1, f), 0);  // replaced under the open handle
  EXPECT_EQ(record_append(other), -1);
  table_close(other);
  table_close(t);
}

TEST_F(TableTest, LocksWaitForAnotherHolder) {
  FieldDef f[] = {{"QTY", 'N', 6, 0}};
  ASSERT_EQ(table_create("STOCK", 1, f), 0);
  int t = table_open("STOCK");
  ASSERT_EQ(record_append(t), 1);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  if (child == 0) {
    int c = table_open("STOCK");
    // The child takes record 1's lock and the table lock, reports success through the pipe, then
    // holds both locks for 300 ms.
    bool ok = record_lock(c, 1) == 0 && table_lock(c) == 0;
    char byte = ok ? 'y' : 'n';
    (void)!write(ready[1], &byte, 1);
    usleep(300000);
    _exit(record_unlock(c, 1) == 0 && table_unlock(c) == 0 ? 0 : 1);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  auto start = std::chrono::steady_clock::now();
  // Both calls must block until the child releases its locks, so together they take at least 200
  // ms.
  EXPECT_EQ(record_lock(t, 1), 0);
  EXPECT_EQ(record_append(t), 2);  // waited for the table lock as well
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(200));
  EXPECT_EQ(record_unlock(t, 1), 0);
  // The table has only 2 records, so a lock on record 3 is refused.
  EXPECT_EQ(record_lock(t, 3), -1);
  int status;
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  table_close(t);
}

}  // namespace
