// The catalog's four files replaced as a set, and the check that a
// catalog's table, index and category list belong together.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/binary_file.h"
#include "tables/catalog_check.h"
#include "tables/catalog_layout.h"
#include "tables/catalog_set.h"
#include "tables/tests/test_dir.h"

namespace {

// Reads a whole file as bytes. A missing file yields an empty string, because the stream fails and
// the iterator range is empty.
std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// access with F_OK also finds directories, so this tells whether a staging or committed-set
// directory is still there.
bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Gives each file of the set the contents tag plus its own name, so expect_set can tell old from
// new and one file from another. An ASSERT failing inside this void helper returns only from the
// helper.
void write_set(const std::string& directory, const std::string& tag) {
  for (const char* name : kCatalogSetFiles) ASSERT_TRUE(write_binary_file(directory + "/" + name, tag + name));
}

void expect_set(const std::string& directory, const std::string& tag) {
  // Streaming the name shows which of the four files differs.
  for (const char* name : kCatalogSetFiles) EXPECT_EQ(file_bytes(directory + "/" + name), tag + name) << name;
}

class CatalogSet : public ::testing::Test {
 protected:
  ScratchDirectory dir;
};

// The old set is in place, the new set is staged, then moved in. All four files must read new, and
// neither the staging directory nor the committed-set directory may remain.
TEST_F(CatalogSet, ANewSetReplacesAllFourAndLeavesNothingBehind) {
  write_set(".", "old ");
  std::string error;
  std::string staging = make_catalog_staging(".", error);
  ASSERT_FALSE(staging.empty()) << error;
  write_set(staging, "new ");
  ASSERT_TRUE(move_catalog_set_in(staging, ".", error)) << error;
  expect_set(".", "new ");
  EXPECT_FALSE(exists(staging));
  EXPECT_FALSE(exists(kCatalogSetCommitted));
}

// Only a lower-case qmart.dbf exists. The move must write into that name, so its contents become
// "new QMART.DBF" and no second, upper-case file appears.
TEST_F(CatalogSet, FilesInOtherLettersAreReplacedNotDoubled) {
  ASSERT_TRUE(write_binary_file("qmart.dbf", "old"));
  std::string error;
  std::string staging = make_catalog_staging(".", error);
  write_set(staging, "new ");
  ASSERT_TRUE(move_catalog_set_in(staging, ".", error)) << error;
  EXPECT_EQ(file_bytes("qmart.dbf"), "new QMART.DBF");
  EXPECT_FALSE(exists("QMART.DBF"));
}

// A writer killed after the commit left QMART.SET with part of the set
// still in it: the next reader moves the rest in before it opens anything.
TEST_F(CatalogSet, ACommittedSetIsFinishedByTheNextReader) {
  // The committed directory is built by hand with the new set. Then one file is renamed into
  // place, as a writer killed part-way through the move would leave it.
  write_set(".", "old ");
  ASSERT_EQ(::mkdir(kCatalogSetCommitted, 0755), 0);
  write_set(kCatalogSetCommitted, "new ");
  ASSERT_EQ(::rename("QMART.SET/QMART.DBF", "QMART.DBF"), 0);  // moved in before the crash
  {
    // Taking the read lock is what finishes the move: inside this scope all four files already
    // read new and QMART.SET is gone.
    CatalogReadLock lock(".");
    EXPECT_TRUE(lock.held());
    expect_set(".", "new ");
    EXPECT_FALSE(exists(kCatalogSetCommitted));
  }
}

TEST_F(CatalogSet, ASetThatCannotGoInWholeIsNotCommitted) {
  write_set(".", "old ");
  // Putting a directory where QMART.NDX should be makes its rename fail. The move must report it,
  // keep QMART.DBF old so the set is not half-replaced, and still remove both directories.
  ASSERT_EQ(::unlink("QMART.NDX"), 0);
  ASSERT_EQ(::mkdir("QMART.NDX", 0755), 0);  // cannot be renamed over
  std::string error;
  std::string staging = make_catalog_staging(".", error);
  write_set(staging, "new ");
  EXPECT_FALSE(move_catalog_set_in(staging, ".", error));
  EXPECT_NE(error.find("QMART.NDX is not a file"), std::string::npos) << error;
  EXPECT_EQ(file_bytes("QMART.DBF"), "old QMART.DBF");
  EXPECT_FALSE(exists(staging));
  EXPECT_FALSE(exists(kCatalogSetCommitted));
}

TEST_F(CatalogSet, AWriterWaitsForReadersOpeningTheCatalog) {
  write_set(".", "old ");
  int ready[2];
  // The pipe lets the parent wait until the child really holds the read lock before the writer
  // starts.
  ASSERT_EQ(::pipe(ready), 0);
  pid_t reader = ::fork();
  if (reader == 0) {
    CatalogReadLock lock(".");
    char c = lock.held() ? 'y' : 'n';
    // The child leaves with _exit, so no destructors or gtest handlers copied from the parent run
    // in it. Exit status 2 marks a failed pipe write.
    if (::write(ready[1], &c, 1) != 1) ::_exit(2);
    ::usleep(300000);
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  std::string error;
  std::string staging = make_catalog_staging(".", error);
  write_set(staging, "new ");
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(move_catalog_set_in(staging, ".", error)) << error;
  // The child keeps the lock for 300 ms after signalling, so a writer that waits for it cannot
  // finish within 200 ms.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  expect_set(".", "new ");
  ::waitpid(reader, nullptr, 0);
}

// ---- the check ----------------------------------------------------------

class CatalogCheckTest : public ::testing::Test {
 protected:
  // A catalog whose records have these categories; `keys` (record numbers)
  // get index entries, with the category of the record (or `odd_key`).
  void build(const std::vector<const char*>& categories, const std::vector<long>& keys) {
    ASSERT_EQ(table_create("QMART", kCatalogFieldCount, kCatalogFields), 0);
    ASSERT_EQ(index_create("QMART", kCatalogKeyLength, 'C', 1, kCatalogKeyExpression), 0);
    table = table_open("QMART");
    index = index_open("QMART");
    for (const char* category : categories) {
      CatalogRecord r{};
      std::strcpy(r.category, category);
      ASSERT_GT(record_append(table, &r), 0);
    }
    // Record numbers start at 1, so key k takes categories[k - 1]. A k past the record count gets
    // "GHOST", a key for a record the table lacks. For example, keys {1,2,3,4} on three records
    // give 4 the key "GHOST".
    for (long k : keys)
      ASSERT_EQ(index_add_key(index, k <= static_cast<long>(categories.size()) ? categories[k - 1] : "GHOST", k), 0);
  }
  // gtest calls this after the test, and the case loop also calls it by hand after each case. The
  // loop then sets both handles to -1 before the next build.
  void TearDown() override {
    index_close(index);
    table_close(table);
  }

  ScratchDirectory dir;
  int table = -1, index = -1;
};

TEST_F(CatalogCheckTest, FindsWhatDoesNotBelongTogether) {
  // Every case builds the records MODEMS, CABLES, MODEMS; only the keys and the category list
  // change. The sound case shows that a list line with trailing blanks and a newline still matches
  // CABLES. The empty-index case shows that one run can give two findings.
  const struct {
    const char* what;
    std::vector<long> keys;
    std::vector<std::string> list;
    std::vector<std::string> findings;
  } cases[] = {
      {"sound", {1, 2, 3}, {"CABLES         \n", "MODEMS"}, {}},
      {"a record without its key", {1, 2}, {"CABLES", "MODEMS"},
       {"QMART.NDX has 2 keys for the 3 records of QMART.DBF"}},
      {"a key for a record the table lacks", {1, 2, 3, 4}, {"CABLES", "MODEMS"},
       {"QMART.NDX has 4 keys for the 3 records of QMART.DBF, 1 of them for records it lacks"}},
      {"an old category list", {1, 2, 3}, {"CABLES", "DISKS", "MODEMS", "PRINTERS"},
       {"2 of the 4 categories in QMART.CAT have no items in the catalog (the first is \"DISKS\")"}},
      {"an empty index", {}, {"CABLES", "MODEMS"},
       {"QMART.NDX has 0 keys for the 3 records of QMART.DBF",
        "2 of the 2 categories in QMART.CAT have no items in the catalog (the first is \"CABLES\")"}},
  };
  for (const auto& c : cases) {
    build({"MODEMS", "CABLES", "MODEMS"}, c.keys);
    std::vector<std::string> lines(c.list.begin(), c.list.end());
    // The check takes the open handles and the list lines. Its findings come back as text lines,
    // and sound() must hold exactly when there are none.
    CatalogCheck check = check_catalog(table, index, lines);
    EXPECT_EQ(catalog_check_findings(check), c.findings) << c.what;
    EXPECT_EQ(check.sound(), c.findings.empty()) << c.what;
    // The handles are closed before the next build creates QMART again in the same scratch
    // directory.
    TearDown();
    table = index = -1;
  }
}

}  // namespace
