/*
 * Tests the index calls on real files. They cover the new header's byte layout and key-then-record
 * order in forward and backward walks. Further cases check seeks to the first entry at or after a
 * probe, unique and duplicate rules, moving keys, and numeric and date keys. Entries are modelled
 * as padded key plus record pairs, and std::sort on the pairs gives the order every walk must
 * match. Indexes loaded in bulk mode are compared with ones built a key at a time, including when
 * a seek or an out-of-order record interrupts the load. Concurrent writers and a second reading
 * handle are also tested.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tables/tables.h"
#include "tables/tests/test_dir.h"

namespace {

using Entry = std::pair<std::string, long>;  // key padded to the key length, record

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Cuts the key to the key length and fills it with blanks, the form in which the index returns
// keys. For example, padded("CAT1", 6) is "CAT1  ".
std::string padded(const std::string& key, size_t length) {
  std::string k = key.substr(0, length);
  k.resize(length, ' ');
  return k;
}

// Collects entries from index_top through index_next until a call returns 0 or less. The key
// buffer is copied as a C string.
std::vector<Entry> walk_forward(int x) {
  std::vector<Entry> seen;
  char key[kIndexKeyBufferSize];
  for (long r = index_top(x, key); r > 0; r = index_next(x, key)) seen.push_back({key, r});
  return seen;
}

// Steps forward entries - 1 times to reach the last entry, then walks index_prev back to the
// start. The result is reversed, so it compares directly with the forward order.
std::vector<Entry> walk_backward_from_end(int x, size_t entries) {
  std::vector<Entry> seen;
  char key[kIndexKeyBufferSize];
  long r = index_top(x, key);
  for (size_t i = 1; i < entries; ++i) r = index_next(x, key);
  for (; r > 0; r = index_prev(x, key)) seen.push_back({key, r});
  std::reverse(seen.begin(), seen.end());
  return seen;
}

// Random category names with many repeats, in random record order.
std::vector<Entry> random_entries(int count, int distinct, unsigned seed, size_t key_length) {
  // The seed fixes the sequence, so each run gives the same entries. Keys are CAT0 to
  // CAT(distinct-1), and the same engine then shuffles the record order.
  std::mt19937 random(seed);
  std::vector<Entry> entries;
  for (int r = 1; r <= count; ++r)
    entries.push_back({padded("CAT" + std::to_string(random() % distinct), key_length), r});
  std::shuffle(entries.begin(), entries.end(), random);
  return entries;
}

class IndexTest : public ::testing::Test {
 protected:
  ScratchDirectory dir;
};

TEST_F(IndexTest, NewIndexHeaderIsDbaseLayout) {
  ASSERT_EQ(index_create("QMART", 15, 'C', 1, "UPPER(CATEGORY)"), 0);
  std::string ndx = file_bytes("QMART.NDX");
  // A new index is two 512-byte pages: the header and an empty root at page 1.
  ASSERT_EQ(ndx.size(), 1024u);
  EXPECT_EQ(ndx[0], 1);          // root
  EXPECT_EQ(ndx[4], 2);          // pages
  EXPECT_EQ(ndx[12], 15);        // key length
  EXPECT_EQ(ndx[14], 21);        // keys per page
  EXPECT_EQ(ndx[16], 0);         // character key
  EXPECT_EQ(ndx[18], 24);        // entry size
  EXPECT_EQ(ndx[23], 0);         // duplicates allowed
  // The expression is stored from offset 24 with its terminating null.
  EXPECT_EQ(ndx.substr(24, 16), std::string("UPPER(CATEGORY)\0", 16));
  // The file is found under a lower-case name.
  int x = index_open("qmart");
  ASSERT_GT(x, 0);
  EXPECT_EQ(index_key_length(x), 15);
  EXPECT_EQ(index_key_type(x), 'C');
  EXPECT_EQ(index_is_unique(x), 0);
  char key[kIndexKeyBufferSize];
  // An empty index has no first entry, no next one and nothing to seek: each gives -1.
  EXPECT_EQ(index_top(x, key), -1);
  EXPECT_EQ(index_next(x, key), -1);
  EXPECT_EQ(index_seek(x, "A"), -1);
  index_close(x);

  // Key lengths 0 and 101, an unknown type letter and a 129-character expression are each refused.
  EXPECT_EQ(index_create("BAD", 0, 'C', 1, "X"), -1);
  EXPECT_EQ(index_create("BAD", 101, 'C', 1, "X"), -1);
  EXPECT_EQ(index_create("BAD", 10, 'Q', 1, "X"), -1);
  EXPECT_EQ(index_create("BAD", 10, 'C', 1, std::string(129, 'E').c_str()), -1);
}

// Builds the same random index in both modes and with several key lengths:
// the walk must give every entry in key then record order, both ways, in
// either mode (a shared index writes its changes to new pages, so the two
// files hold the same tree on different pages).
TEST_F(IndexTest, RandomInsertsWalkInKeyThenRecordOrder) {
  // At length 3 every padded key cuts to "CAT", so the order falls to record numbers alone. At
  // length 100 few keys fit a page, so the tree grows deep.
  for (int key_length : {15, 3, 8, 100}) {
    // The key length doubles as the seed, so each length gets its own data.
    std::vector<Entry> entries = random_entries(3000, 40, key_length, key_length);
    for (TableMode mode : {TableMode::Bulk, TableMode::Shared}) {
      const char* name = mode == TableMode::Bulk ? "BULK" : "SHARED";
      ASSERT_EQ(index_create(name, key_length, 'C', 1, "UPPER(CATEGORY)"), 0);
      int x = index_open(name, mode);
      for (const Entry& e : entries) ASSERT_EQ(index_add_key(x, e.first.c_str(), e.second), 0);
      ASSERT_EQ(index_close(x), 0);
    }
    std::vector<Entry> expected = entries;
    std::sort(expected.begin(), expected.end());
    for (const char* name : {"BULK", "SHARED"}) {
      int x = index_open(name);
      EXPECT_EQ(walk_forward(x), expected) << name << " " << key_length;
      EXPECT_EQ(walk_backward_from_end(x, expected.size()), expected) << name << " " << key_length;
      std::string ndx = file_bytes(std::string(name) + ".NDX");
      // Reads the root page from the two low header bytes. 3000 inserts must have split the first
      // root, putting a new root elsewhere.
      uint32_t root = static_cast<unsigned char>(ndx[0]) | static_cast<unsigned char>(ndx[1]) << 8;
      EXPECT_NE(root, 1u) << "the root moved when it split";
      EXPECT_EQ(ndx.size() % 512, 0u);
      index_close(x);
    }
  }
}

// Random category names with many repeats, in rising record order, as the
// converter adds them.
std::vector<Entry> entries_in_record_order(int count, int distinct, unsigned seed, size_t key_length) {
  std::vector<Entry> entries = random_entries(count, distinct, seed, key_length);
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.second < b.second; });
  return entries;
}

// What seeking every key (and a probe just past each) answers.
std::vector<Entry> seek_answers(int x, const std::vector<Entry>& entries) {
  std::vector<Entry> answers;
  char key[kIndexKeyBufferSize];
  for (const Entry& e : entries) {
    // The second probe swaps the key's last character for '~', which sorts after blanks and
    // digits. For example, "CAT7" padded to 15 becomes "CAT7" plus ten blanks and "~", which lands
    // past every CAT7 entry.
    for (std::string probe : {e.first, e.first.substr(0, e.first.size() - 1) + "~"}) {
      long r = index_seek(x, probe.c_str(), key);
      // A miss, r of 0 or less, records an empty key, so misses compare equal across the two
      // indexes.
      answers.push_back({r > 0 ? key : "", r});
      r = index_next(x, key);
      answers.push_back({r > 0 ? key : "", r});
    }
  }
  return answers;
}

// A fresh index built in bulk mode (entries collected, the tree written at
// once) holds what one built a key at a time holds: the same walk both ways,
// the same seeks.  Also when something reads the bulk index half-way (the
// tree is built then and takes the rest a key at a time) and when a record
// number comes out of order.  Key length 100 fits four keys a page, so the
// tree is four levels deep.
TEST_F(IndexTest, BulkBuiltIndexAnswersAsOneBuiltKeyByKey) {
  enum class Interruption { None, SeekHalfWay, RecordOutOfOrder };
  const std::pair<int, Interruption> cases[] = {{15, Interruption::None},
                                                {15, Interruption::SeekHalfWay},
                                                {3, Interruption::RecordOutOfOrder},
                                                {100, Interruption::None}};
  for (auto [key_length, interruption] : cases) {
    std::vector<Entry> entries = entries_in_record_order(400, 20, key_length, key_length);
    // Entries are in record order, so this swaps record 101 with record 301: the bulk load meets
    // 301 before 101.
    if (interruption == Interruption::RecordOutOfOrder) std::swap(entries[100], entries[300]);
    ASSERT_EQ(index_create("ONEBYONE", key_length, 'C', 1, "UPPER(CATEGORY)"), 0);
    ASSERT_EQ(index_create("BULK", key_length, 'C', 1, "UPPER(CATEGORY)"), 0);
    int one = index_open("ONEBYONE");
    int bulk = index_open("BULK", TableMode::Bulk);
    for (size_t i = 0; i < entries.size(); ++i) {
      if (interruption == Interruption::SeekHalfWay && i == 200) {
        // At entry 200 this seek makes the bulk index answer mid-load; it must match the index
        // built a key at a time.
        EXPECT_EQ(index_seek(bulk, entries[0].first.c_str()), index_seek(one, entries[0].first.c_str()));
      }
      ASSERT_EQ(index_add_key(one, entries[i].first.c_str(), entries[i].second), 0);
      ASSERT_EQ(index_add_key(bulk, entries[i].first.c_str(), entries[i].second), 0);
    }
    // entries[5] is already in, so adding the same key and record again fails even in bulk mode.
    EXPECT_EQ(index_add_key(bulk, entries[5].first.c_str(), entries[5].second), -1) << "an entry twice";
    ASSERT_EQ(index_close(bulk), 0);
    // Closing writes the bulk tree; reopening in the default mode reads it back from the file.
    bulk = index_open("BULK");
    std::vector<Entry> expected = entries;
    std::sort(expected.begin(), expected.end());
    // Tags failures with the key length and the case number.
    std::string where = std::to_string(key_length) + " " + std::to_string(static_cast<int>(interruption));
    EXPECT_EQ(walk_forward(bulk), expected) << where;
    EXPECT_EQ(walk_backward_from_end(bulk, expected.size()), expected) << where;
    EXPECT_EQ(seek_answers(bulk, expected), seek_answers(one, expected)) << where;
    EXPECT_EQ(file_bytes("BULK.NDX").size() % 512, 0u);
    index_close(one);
    index_close(bulk);
  }
}

// The bulk-built tree takes later changes: keys added and moved afterwards.
TEST_F(IndexTest, BulkBuiltIndexTakesLaterChanges) {
  std::vector<Entry> entries = entries_in_record_order(2000, 25, 11, 15);
  ASSERT_EQ(index_create("QMART", 15, 'C', 1, "UPPER(CATEGORY)"), 0);
  int x = index_open("QMART", TableMode::Bulk);
  // The first 1500 entries go in by bulk load. The rest are added one at a time after reopening in
  // the default mode.
  for (size_t i = 0; i < 1500; ++i) ASSERT_EQ(index_add_key(x, entries[i].first.c_str(), entries[i].second), 0);
  ASSERT_EQ(index_close(x), 0);
  x = index_open("QMART");
  for (size_t i = 1500; i < entries.size(); ++i)
    ASSERT_EQ(index_add_key(x, entries[i].first.c_str(), entries[i].second), 0);
  for (size_t i = 0; i < entries.size(); i += 7) {
    // Every seventh entry moves to one of five MOVED keys, keeping its record. The list is updated
    // in step, so the sort gives the expected walk.
    std::string moved = padded("MOVED" + std::to_string(i % 5), 15);
    ASSERT_EQ(index_replace_key(x, entries[i].first.c_str(), moved.c_str(), entries[i].second), 0);
    entries[i].first = moved;
  }
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(walk_forward(x), entries);
  index_close(x);
}

// Numeric keys collected in bulk sort as numbers.
TEST_F(IndexTest, BulkBuiltNumericIndexSortsAsNumbers) {
  // Key length 0 with type 'N': numeric keys take 8 bytes, as NumericKeysSortAsNumbers checks.
  ASSERT_EQ(index_create("PRICES", 0, 'N', 1, "PRICE"), 0);
  int x = index_open("PRICES", TableMode::Bulk);
  std::vector<std::pair<double, long>> entries;
  std::mt19937 random(5);
  for (long r = 1; r <= 500; ++r) {
    // random() % 300 - 100 lies in -100..199; divided by 4 the prices are quarters from -25 to
    // 49.75, with many repeats.
    double price = static_cast<double>(static_cast<int>(random() % 300) - 100) / 4;
    entries.push_back({price, r});
    ASSERT_EQ(index_add_number(x, price, r), 0);
  }
  ASSERT_EQ(index_close(x), 0);
  std::sort(entries.begin(), entries.end());
  x = index_open("PRICES");
  std::vector<std::pair<double, long>> seen;
  char key[kIndexKeyBufferSize];
  for (long r = index_top(x, key); r > 0; r = index_next(x, key)) {
    double v;
    // A numeric key comes back as the raw 8 bytes of a double; memcpy reads it without an aliasing
    // cast.
    std::memcpy(&v, key, sizeof v);
    seen.push_back({v, r});
  }
  // The pair sort puts equal prices in record order, the tie order the walk must give.
  EXPECT_EQ(seen, entries);
  index_close(x);
}

// The converter's append mode: a finished index opened again in bulk mode
// takes more keys among the ones it holds.
TEST_F(IndexTest, BulkAppendToAnExistingIndex) {
  std::vector<Entry> entries = random_entries(4000, 60, 9, 15);
  ASSERT_EQ(index_create("QMART", 15, 'C', 1, "UPPER(CATEGORY)"), 0);
  // Each pass opens the file in bulk mode and adds 2000 entries. The second pass therefore adds
  // keys among those of a finished tree.
  for (size_t part = 0; part < 2; ++part) {
    int x = index_open("QMART", TableMode::Bulk);
    for (size_t i = part * 2000; i < (part + 1) * 2000; ++i)
      ASSERT_EQ(index_add_key(x, entries[i].first.c_str(), entries[i].second), 0);
    ASSERT_EQ(index_close(x), 0);
  }
  std::sort(entries.begin(), entries.end());
  int x = index_open("QMART");
  EXPECT_EQ(walk_forward(x), entries);
  index_close(x);
  EXPECT_EQ(file_bytes("QMART.NDX").size() % 512, 0u);
}

TEST_F(IndexTest, SeekFindsTheFirstEntryAtOrAfterTheKey) {
  std::vector<Entry> entries = random_entries(2000, 30, 7, 15);
  ASSERT_EQ(index_create("QMART", 15, 'C', 1, "UPPER(CATEGORY)"), 0);
  int x = index_open("QMART");
  for (const Entry& e : entries) ASSERT_EQ(index_add_key(x, e.first.c_str(), e.second), 0);
  std::sort(entries.begin(), entries.end());
  // The probes include prefixes of several keys, one with a trailing blank, one before every key,
  // the empty string and one past every key. lower_bound with record 0 finds the first entry of
  // that key, since records start at 1.
  for (std::string probe : {"CAT1", "CAT10", "CAT15 ", "CAT2", "A", "CAT29", "CAT3", "CAT", "CAT9", "ZZZ", ""}) {
    auto expected = std::lower_bound(entries.begin(), entries.end(), Entry{padded(probe, 15), 0});
    char key[kIndexKeyBufferSize];
    long r = index_seek(x, probe.c_str(), key);
    // Only "ZZZ" sorts past every key, so only it expects -1.
    if (expected == entries.end()) {
      EXPECT_EQ(r, -1) << probe;
      continue;
    }
    EXPECT_EQ(r, expected->second) << probe;
    // The key buffer holds the whole padded key of the entry found.
    EXPECT_EQ(key, expected->first) << probe;
    // The walk goes on from the sought entry.
    if (expected + 1 != entries.end()) {
      EXPECT_EQ(index_next(x, key), (expected + 1)->second) << probe;
    }
  }
  index_close(x);
}

TEST_F(IndexTest, UniqueIndexRefusesARepeatedKey) {
  // A fourth argument of 0 makes the index unique; 1, as in the other tests, allows repeats.
  ASSERT_EQ(index_create("UNIQ", 8, 'C', 0, "STOCKNO"), 0);
  int x = index_open("UNIQ");
  EXPECT_EQ(index_is_unique(x), 1);
  EXPECT_EQ(index_add_key(x, "A100", 1), 0);
  EXPECT_EQ(index_add_key(x, "A100", 2), -1);
  EXPECT_EQ(index_add_key(x, "A100    ", 3), -1) << "trailing blanks are the same key";
  EXPECT_EQ(index_add_key(x, "A101", 2), 0);
  // Moving record 2 onto A100 is refused as a repeat. The entry is still A101, so the next move
  // from A101 succeeds.
  EXPECT_EQ(index_replace_key(x, "A101", "A100", 2), -1);
  EXPECT_EQ(index_replace_key(x, "A101", "A102", 2), 0);
  std::vector<Entry> expected = {{"A100    ", 1}, {"A102    ", 2}};
  EXPECT_EQ(walk_forward(x), expected);
  index_close(x);

  ASSERT_EQ(index_create("DUPS", 8, 'C', 1, "X"), 0);
  x = index_open("DUPS");
  EXPECT_EQ(index_add_key(x, "A", 5), 0);
  EXPECT_EQ(index_add_key(x, "A", 5), -1) << "the same entry twice";
  // Equal keys are allowed, but not the same key and record twice. Record 0 is refused.
  EXPECT_EQ(index_add_key(x, "A", 0), -1);
  index_close(x);
}

TEST_F(IndexTest, ReplacingKeysKeepsTheTreeInOrder) {
  std::vector<Entry> entries = random_entries(2500, 25, 11, 15);
  ASSERT_EQ(index_create("QMART", 15, 'C', 1, "UPPER(CATEGORY)"), 0);
  int x = index_open("QMART", TableMode::Bulk);
  for (const Entry& e : entries) ASSERT_EQ(index_add_key(x, e.first.c_str(), e.second), 0);
  std::multiset<Entry> model(entries.begin(), entries.end());
  std::mt19937 random(5);
  // Many moves drain some keys completely, which empties whole pages.
  for (int i = 0; i < 2000; ++i) {
    // e refers into entries, so setting e.first later keeps the list in step with the index for
    // later picks.
    Entry& e = entries[random() % entries.size()];
    // Two moves in three go to CAT0..CAT4; every third goes to ZZ0..ZZ3, after every CAT key. For
    // example, i=3 gives ZZ3.
    std::string to = padded(i % 3 ? "CAT" + std::to_string(random() % 5) : "ZZ" + std::to_string(i % 4), 15);
    ASSERT_EQ(index_replace_key(x, e.first.c_str(), to.c_str(), e.second), 0) << i;
    // Erasing through an iterator removes just one copy of the entry.
    model.erase(model.find(e));
    e.first = to;
    model.insert(e);
  }
  // Replacing a key that no entry holds fails.
  EXPECT_EQ(index_replace_key(x, "NOSUCH", "A", 1), -1);
  std::vector<Entry> expected(model.begin(), model.end());
  EXPECT_EQ(walk_forward(x), expected);
  ASSERT_EQ(index_close(x), 0);
  x = index_open("QMART");
  EXPECT_EQ(walk_forward(x), expected);
  EXPECT_EQ(walk_backward_from_end(x, expected.size()), expected);
  auto first = std::lower_bound(expected.begin(), expected.end(), Entry{padded("CAT3", 15), 0});
  // The seek lands on the first CAT3 entry, the one with the lowest record.
  EXPECT_EQ(index_seek(x, "CAT3"), first->second);
  index_close(x);
}

TEST_F(IndexTest, NumericKeysSortAsNumbers) {
  ASSERT_EQ(index_create("PRICE", 0, 'N', 1, "COST"), 0);
  int x = index_open("PRICE");
  // Numeric keys are 8 bytes whatever length was given at creation.
  EXPECT_EQ(index_key_length(x), 8);
  EXPECT_EQ(index_key_type(x), 'N');
  std::vector<double> values;
  std::mt19937 random(3);
  for (int r = 1; r <= 1500; ++r) {
    // random() % 2001 - 1000 + 0.25 gives values from -999.75 to 1000.25. Record r's value is
    // values[r - 1].
    double v = static_cast<int>(random() % 2001) - 1000 + 0.25;
    values.push_back(v);
    ASSERT_EQ(index_add_number(x, v, r), 0);
  }
  EXPECT_EQ(index_add_key(x, "text", 1), -1) << "a text key on a numeric index";
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  char key[kIndexKeyBufferSize];
  size_t i = 0;
  for (long r = index_top(x, key); r > 0; r = index_next(x, key), ++i) {
    double v;
    std::memcpy(&v, key, sizeof v);
    ASSERT_LT(i, sorted.size());
    EXPECT_EQ(v, sorted[i]);
    // values[r - 1] ties each walked key back to the record it was added with.
    EXPECT_EQ(values[r - 1], v);
  }
  EXPECT_EQ(i, sorted.size());
  // The seek lands on the first value not below -0.5, -0.25 or above.
  long r = index_seek_number(x, -0.5, key);
  ASSERT_GT(r, 0);
  EXPECT_GE(values[r - 1], -0.5);
  // A text seek on a numeric index gives -1.
  EXPECT_EQ(index_seek(x, "1"), -1);
  // Record 1's value becomes 5000, above every other, so seeking 4999 finds record 1.
  EXPECT_EQ(index_replace_number(x, values[0], 5000, 1), 0);
  double top;
  EXPECT_EQ(index_seek_number(x, 4999, key), 1);
  std::memcpy(&top, key, sizeof top);
  EXPECT_EQ(top, 5000);
  index_close(x);

  ASSERT_EQ(index_create("DATES", 0, 'D', 1, "LASTDATE"), 0);
  x = index_open("DATES");
  // Date keys are day numbers from date_to_day, stored as doubles. The earlier day sorts first, so
  // record 2 tops the index.
  EXPECT_EQ(index_add_number(x, static_cast<double>(date_to_day("10/05/95")), 1), 0);
  EXPECT_EQ(index_add_number(x, static_cast<double>(date_to_day("01/01/80")), 2), 0);
  EXPECT_EQ(index_top(x, key), 2);
  index_close(x);
}

TEST_F(IndexTest, ProcessesAddingAtOnceLoseNoKey) {
  ASSERT_EQ(index_create("QMART", 15, 'C', 1, "UPPER(CATEGORY)"), 0);
  // Three children each add 150 keys with their own record numbers p*150+i+1 (child 1 starts at
  // 151), all into one file at the same time.
  const int processes = 3, each = 150;
  for (int p = 0; p < processes; ++p) {
    if (fork() == 0) {
      int x = index_open("QMART");
      for (int i = 0; i < each; ++i) {
        std::string key = "CAT" + std::to_string((i * 7 + p) % 20);
        // A failed add exits with status 1, which the parent's wait sees.
        if (index_add_key(x, key.c_str(), p * each + i + 1) != 0) _exit(1);
      }
      _exit(index_close(x) == 0 ? 0 : 1);
    }
  }
  for (int p = 0; p < processes; ++p) {
    int status;
    // wait reaps whichever child ends next; all three must exit 0.
    wait(&status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // Rebuilds every child's entries, so the walk shows no key was lost or doubled.
  std::vector<Entry> expected;
  for (int p = 0; p < processes; ++p)
    for (int i = 0; i < each; ++i) expected.push_back({padded("CAT" + std::to_string((i * 7 + p) % 20), 15), p * each + i + 1});
  std::sort(expected.begin(), expected.end());
  int x = index_open("QMART");
  EXPECT_EQ(walk_forward(x), expected);
  index_close(x);
}

TEST_F(IndexTest, AnotherHandleSeesNewKeys) {
  ASSERT_EQ(index_create("QMART", 15, 'C', 1, "UPPER(CATEGORY)"), 0);
  int reader = index_open("QMART");
  int writer = index_open("QMART");
  ASSERT_EQ(index_add_key(writer, "CABLES", 2), 0);
  usleep(200000);  // the file is old enough now for the reader to keep its pages
  EXPECT_EQ(index_seek(reader, "CABLES"), 2);
  ASSERT_EQ(index_add_key(writer, "MODEMS", 4), 0);
  // The reader has already searched once, so this seek shows that it picks up the writer's later
  // key.
  EXPECT_EQ(index_seek(reader, "MODEMS"), 4);
  ASSERT_EQ(index_add_key(writer, "DISKS", 9), 0);
  // CABLES still sorts first, so the top stays record 2. A null key buffer is accepted.
  EXPECT_EQ(index_top(reader, nullptr), 2);
  // The probe "D" lands on DISKS, record 9.
  EXPECT_EQ(index_seek(reader, "D"), 9);
  index_close(reader);
  index_close(writer);
}

}  // namespace
