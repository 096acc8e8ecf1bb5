// Damaged tables, memo files and indexes: every case gives -1 or the data that
// is really there, without reading or writing outside a buffer (the sanitizers
// watch) and without hanging.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "tables/catalog_layout.h"
#include "tables/tables.h"
#include "tables/tests/test_dir.h"

namespace {

// With 21 keys a page at key length 15, 120 keys fill several leaf pages under one root.
constexpr int kRecords = 120;  // enough for a two-level index
// The header for the 16 catalog fields is a 32-byte file header, one 32-byte descriptor per field
// and one terminator byte: 32 + 512 + 1 = 545.
constexpr size_t kHeader = 32 + 32 * 16 + 1;
// One record in the file: the 204 bytes of field widths plus the byte before the first field.
constexpr size_t kRecordLength = 205;

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void write_all(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
// Stores a 32-bit value little-endian at a byte offset, the form the header counts and page
// numbers take in these files.
void put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}
// Rebuilds the little-endian value, starting from the top byte and shifting each lower byte in.
uint32_t get32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
  return v;
}

// Builds 120 records in bulk mode. Each gets a category CAT000 to CAT049 from (i*37)%50 (i=1 gives
// CAT037), a memo "description i" and an index key. The record is appended first so its number
// exists; the memo is written into r.dbtext before the record is written over it.
void build_catalog() {
  ASSERT_EQ(table_create("QMART", 16, kCatalogFields), 0);
  ASSERT_EQ(index_create("QMART", 15, 'C', 1, "UPPER(CATEGORY)"), 0);
  int t = table_open("QMART", TableMode::Bulk);
  int x = index_open("QMART", TableMode::Bulk);
  for (int i = 1; i <= kRecords; ++i) {
    CatalogRecord r{};
    snprintf(r.category, sizeof r.category, "CAT%03d", (i * 37) % 50);
    ASSERT_EQ(record_append(t), i);
    ASSERT_EQ(memo_write(t, &r.dbtext, ("description " + std::to_string(i)).c_str()), 0);
    ASSERT_EQ(record_write(t, i, &r), 0);
    ASSERT_EQ(index_add_key(x, r.category, i), 0);
  }
  // Both closes must return 0, so the bulk data is on disk before the cases read the files back as
  // bytes.
  ASSERT_EQ(table_close(t), 0);
  ASSERT_EQ(index_close(x), 0);
}

// Reads everything the table offers; returns the number of live records read.
long read_everything(int t) {
  long count = table_count(t), read = 0;
  // A size of 0 or -1 would give an empty buffer or, through size_t, a huge one; the ternary keeps
  // at least one byte.
  std::string buffer(record_struct_size(t) > 0 ? record_struct_size(t) : 1, '\0');
  char memo[kMemoBufferSize];
  for (long r = 1; r <= count; ++r) {
    // A record that fails to read is skipped, not treated as the end. The result therefore counts
    // only records that really read, even where the header's count claims more.
    if (record_read(t, r, buffer.data()) != 0) continue;
    ++read;
    int field = table_field_index(t, "DBTEXT");
    // The memo pointer is taken from the record buffer at the DBTEXT field's offset. The memo's
    // result is ignored; only the bounds of the read matter here.
    if (field >= 0) memo_read(t, record_get_int32(buffer.data(), record_field_offset(t, field)), memo, sizeof memo);
  }
  return read;
}

struct TableCase {
  const char* what;
  std::function<void(std::string& dbf)> damage;
  long expected_count;  // -1: the table does not open
};

TEST(DamagedFiles, Tables) {
  // Offsets follow the dBASE header: 0 is the version byte, 4 the record count, 8-9 the header
  // length, 10-11 the record length, and 32 the first field descriptor, whose byte 16 is its
  // width. Records start at kHeader. Inside a record, COST is at 51, LASTDATE at 66 and DBTEXT at
  // 195.
  const TableCase cases[] = {
      {"empty file", [](std::string& s) { s.clear(); }, -1},
      {"cut inside the header", [](std::string& s) { s.resize(20); }, -1},
      {"cut inside the descriptors", [](std::string& s) { s.resize(200); }, -1},
      {"not a dBASE table", [](std::string& s) { s[0] = 0x42; }, -1},
      {"header length below the descriptors", [](std::string& s) { s[8] = 64; s[9] = 0; }, -1},
      {"record length below the fields", [](std::string& s) { s[10] = 20; s[11] = 0; }, -1},
      {"field of length 0", [](std::string& s) { s[32 + 16] = 0; }, -1},
      {"count beyond the file", [](std::string& s) { put32(s, 4, 100000); }, kRecords},
      {"count of 4 billion", [](std::string& s) { put32(s, 4, 0xFFFFFFFF); }, kRecords},
      {"cut inside a record", [](std::string& s) { s.resize(kHeader + 10 * kRecordLength + 50); }, 10},
      {"header length beyond the file", [](std::string& s) { s[8] = static_cast<char>(0xFF); s[9] = static_cast<char>(0xFF); }, 0},
      {"memo pointers past the end", [](std::string& s) {
         // DBTEXT is the last 10 bytes of each record, at 1 + 194 = 195. Every memo pointer
         // becomes a block number beyond int32 range and beyond the memo file.
         for (int r = 0; r < kRecords; ++r) std::memcpy(&s[kHeader + r * kRecordLength + 195], "9999999999", 10);
       }, kRecords},
      {"memo pointers of garbage", [](std::string& s) {
         // Letters, blanks and a minus sign fill each pointer field. The records must still read,
         // whatever memo_read then returns.
         for (int r = 0; r < kRecords; ++r) std::memcpy(&s[kHeader + r * kRecordLength + 195], "  12ab  -1", 10);
       }, kRecords},
      {"numbers and dates of garbage", [](std::string& s) {
         for (int r = 0; r < kRecords; ++r) {
           // COST (offset 51, width 15) gets malformed numeric text and LASTDATE (offset 66, width
           // 8) an impossible date. The records must still read.
           std::memcpy(&s[kHeader + r * kRecordLength + 51], "-.-e+999999..1X", 15);
           std::memcpy(&s[kHeader + r * kRecordLength + 66], "20231399", 8);
         }
       }, kRecords},
  };
  for (const TableCase& c : cases) {
    ScratchDirectory dir;
    build_catalog();
    std::string dbf = read_all("QMART.DBF");
    c.damage(dbf);
    write_all("QMART.DBF", dbf);
    int t = table_open("QMART");
    // An expected count of -1 marks files that must be refused outright.
    if (c.expected_count < 0) {
      EXPECT_EQ(t, -1) << c.what;
      continue;
    }
    ASSERT_GT(t, 0) << c.what;
    // Where the header overstates the count, as with 100000 or 0xFFFFFFFF, the expected count is
    // what the file holds, 120. A header length of 0xFFFF puts the data past the end, giving 0.
    // Cutting at kHeader + 10 records + 50 bytes leaves 10 whole records.
    EXPECT_EQ(table_count(t), c.expected_count) << c.what;
    EXPECT_EQ(read_everything(t), c.expected_count) << c.what;
    // One past the count must fail. dbf serves only as a buffer here; it is well over 194 bytes in
    // every case that reaches this line.
    EXPECT_EQ(record_read(t, c.expected_count + 1, dbf.data()), -1) << c.what;
    table_close(t);
  }
}

TEST(DamagedFiles, MemoFiles) {
  ScratchDirectory dir;
  build_catalog();
  std::string dbt = read_all("QMART.DBT");
  int t = table_open("QMART");
  CatalogRecord r;
  ASSERT_EQ(record_read(t, 1, &r), 0);
  char memo[kMemoBufferSize];
  // 13 is the length of "description 1", record 1's memo.
  ASSERT_EQ(memo_read(t, r.dbtext, memo, sizeof memo), 13);

  // The last memo loses its end marks: what is there is given.
  std::string cut = dbt;
  ASSERT_EQ(record_read(t, kRecords, &r), 0);
  // Keeps the last memo's first block plus 10 bytes. r.dbtext counts 512-byte blocks from the
  // start of the file.
  cut.resize(static_cast<size_t>(r.dbtext) * 512 + 10);
  write_all("QMART.DBT", cut);
  // Only the 10 bytes left are returned, "descriptio", since no end mark is found.
  EXPECT_EQ(memo_read(t, r.dbtext, memo, sizeof memo), 10);
  EXPECT_STREQ(memo, "descriptio");
  // The block after the last memo now starts past the cut end, so reading it fails.
  EXPECT_EQ(memo_read(t, r.dbtext + 1, memo, sizeof memo), -1);

  // A header whose next free block points back into the memos: new memos
  // still go after everything the file holds.
  put32(dbt, 0, 1);
  // Offset 0 of the memo header holds the next free block. Set to 1, it would hand out the block
  // of the first memo, so the new memo must land at the original file's block count,
  // dbt.size()/512.
  write_all("QMART.DBT", dbt);
  table_close(t);
  // Reopened so the damaged header is read afresh.
  t = table_open("QMART");
  int32_t block;
  ASSERT_EQ(memo_write(t, &block, "new"), 0);
  EXPECT_EQ(static_cast<size_t>(block), dbt.size() / 512);
  ASSERT_EQ(record_read(t, 1, &r), 0);
  EXPECT_EQ(memo_read(t, r.dbtext, memo, sizeof memo), 13) << "an old memo was overwritten";
  table_close(t);

  // No memo file at all: the table still opens; memos fail.
  std::remove("QMART.DBT");
  // With QMART.DBT removed, the table still opens and every record reads. Memo reads and writes
  // both give -1.
  t = table_open("QMART");
  ASSERT_GT(t, 0);
  EXPECT_EQ(read_everything(t), kRecords);
  EXPECT_EQ(memo_read(t, 1, memo, sizeof memo), -1);
  EXPECT_EQ(memo_write(t, &block, "x"), -1);
  table_close(t);
}

struct IndexCase {
  const char* what;
  std::function<void(std::string& ndx)> damage;
  bool opens;
};

TEST(DamagedFiles, Indexes) {
  // The root page number times 512 is the root's byte offset. The 4 bytes at offset 4 of that page
  // are read as the first child's page number; offset 0 of a page holds its key count.
  auto first_interior_child = [](const std::string& s) { return get32(s, get32(s, 0) * 512 + 4); };
  // Header offsets follow the layout checked in index_test: 0 is the root page, 4 the page count,
  // 12 the key length, 18 the entry size. Pages are numbered from the header at 0, so a child of 0
  // points at the header. +4+24 is the second entry's child, with 24-byte entries.
  const IndexCase cases[] = {
      {"empty file", [](std::string& s) { s.clear(); }, false},
      {"cut inside the header", [](std::string& s) { s.resize(100); }, false},
      {"key length 0", [](std::string& s) { s[12] = 0; }, false},
      {"key length 200", [](std::string& s) { s[12] = static_cast<char>(200); }, false},
      {"entry size below the key", [](std::string& s) { s[18] = 8; }, false},
      {"root past the page count", [](std::string& s) { put32(s, 0, get32(s, 4)); }, false},
      {"root 0", [](std::string& s) { put32(s, 0, 0); }, false},
      {"page count beyond the file", [](std::string& s) { put32(s, 4, get32(s, 4) + 50); }, true},
      {"cut after the header", [](std::string& s) { s.resize(512); }, true},
      {"root page with a huge key count", [](std::string& s) { put32(s, get32(s, 0) * 512, 0x7FFFFFFF); }, true},
      {"child pointing outside the file", [](std::string& s) { put32(s, get32(s, 0) * 512 + 4, 0x00FFFFFF); }, true},
      {"child pointing to the header", [](std::string& s) { put32(s, get32(s, 0) * 512 + 4 + 24, 0); put32(s, get32(s, 0) * 512 + 4, 0); }, true},
      {"child pointing to its parent", [](std::string& s) { put32(s, get32(s, 0) * 512 + 4, get32(s, 0)); }, true},
      {"leaf turned into a cycle", [&](std::string& s) {
         // After build_catalog the root is interior, so its first child is a leaf.
         uint32_t leaf = first_interior_child(s);
         put32(s, leaf * 512 + 4, get32(s, 0));  // the leaf now claims the root as a child
       }, true},
      {"leaf with its key count raised", [&](std::string& s) { put32(s, first_interior_child(s) * 512, 21); }, true},
  };
  // The last case raises that leaf's key count to 21, a full page's worth, past the keys it really
  // holds.
  for (const IndexCase& c : cases) {
    ScratchDirectory dir;
    build_catalog();
    std::string ndx = read_all("QMART.NDX");
    c.damage(ndx);
    write_all("QMART.NDX", ndx);
    int x = index_open("QMART");
    if (!c.opens) {
      EXPECT_EQ(x, -1) << c.what;
      continue;
    }
    ASSERT_GT(x, 0) << c.what;
    char key[kIndexKeyBufferSize];
    long steps = 0;
    // The step cap turns a cycle into a failed expectation instead of a hang; reaching 100000
    // means the walk never ended.
    for (long r = index_top(x, key); r > 0 && steps < 100000; r = index_next(x, key)) ++steps;
    EXPECT_LT(steps, 100000) << c.what;
    // The backward walk goes on counting in the same variable, so it gets its own 100000 steps.
    // Its result is not checked.
    for (long r = index_seek(x, "CAT010", key); r > 0 && steps < 200000; r = index_prev(x, key)) ++steps;
    // Neither these writes nor the seek are checked: a case passes if they stay in bounds and
    // return.
    index_add_key(x, "CAT011", 500);
    index_replace_key(x, "CAT010", "CAT012", 10);
    index_seek(x, "CAT049", key);
    index_close(x);
  }
}

}  // namespace
