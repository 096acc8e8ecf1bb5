// The uploader's file steps: the ZIP, the archive copy and the removal of an
// uploaded table with checks appended meanwhile carried to the next batch.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/binary_file.h"
#include "uploader/delivery_mark.h"
#include "uploader/upload_table.h"
#include "uploader/zip_archive.h"

namespace {

// A small table image: TRANS_ID N5 and CK_NUMBER C6.
std::string field(const char* name, char type, int width) {
  // Each field descriptor is 32 zero bytes, so a short name stays NUL-padded. The name goes at
  // offset 0, the type letter at 11 and the width byte at 16; for example field("TRANS_ID", 'N',
  // 5) puts 'N' at 11 and the byte 5 at 16.
  std::string f(32, '\0');
  f.replace(0, std::string(name).size(), name);
  f[11] = type;
  f[16] = static_cast<char>(width);
  return f;
}

// Builds a whole table image: the 32-byte header, the two field descriptors, a '\r' terminator,
// one record per number, then a closing 0x1A byte. `trans_start` is the TRANS_ID given to the
// first record, and each later record counts up by one.
std::string table(const std::vector<std::string>& numbers, long trans_start = 1) {
  // One flag byte, then the 5-byte TRANS_ID and the 6-byte CK_NUMBER: 12 bytes a record.
  const int record_length = 1 + 5 + 6;
  // 32 header bytes, plus two 32-byte descriptors, plus the 1-byte terminator: 97 in all.
  const int header_length = 32 + 64 + 1;
  std::string b(32, '\0');
  b[0] = 3;
  // The record count is stored little-endian in bytes 4 to 7, so two records give 02 00 00 00.
  for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<char>((numbers.size() >> (8 * i)) & 0xFF);
  // Both lengths fit in one byte, so the high bytes at 9 and 11 stay zero.
  b[8] = header_length;
  b[10] = record_length;
  b += field("TRANS_ID", 'N', 5) + field("CK_NUMBER", 'C', 6) + "\r";
  long id = trans_start;
  for (const std::string& n : numbers) {
    char rec[32];
    // The leading blank is the flag byte. The id is right-aligned in 5 and the number left-aligned
    // in 6, so id 1 with "101" gives "    1101   " after the blank, 12 bytes in all.
    std::snprintf(rec, sizeof rec, " %5ld%-6s", id++, n.c_str());
    b += rec;
  }
  return b + "\x1a";
}

// Each test gets a fresh temporary directory with an archive/ subdirectory inside it, and TearDown
// removes the whole tree.
class UploaderFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/uploader-files-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    archive_ = dir_ + "/archive/";
    mkdir(archive_.c_str(), 0755);
  }
  void TearDown() override {
    std::string command = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  std::string path(const std::string& name) { return dir_ + "/" + name; }
  // An unreadable file reads as "<missing>", so it cannot compare equal to an expected empty
  // image.
  std::string read(const std::string& name) { return read_binary_file(path(name)).value_or("<missing>"); }
  static unsigned mode_of(const std::string& p) {
    struct stat st;
    // Returns only the permission bits, or 0 when the file cannot be stat'ed.
    return stat(p.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
  }

  std::string dir_, archive_;
};

TEST_F(UploaderFiles, ZipReplacesTheTableAndKeepsOtherEntries) {
  std::string zip = path("A5012345.ZIP");
  std::string error;
  ASSERT_TRUE(zip_store_entry(zip, "OTHER.TXT", "keep me", 0, error)) << error;
  ASSERT_TRUE(zip_store_entry(zip, "A5012345.DBF", "old", 0, error)) << error;
  // Storing under a name already in the archive replaces that entry, as the checks after this
  // show.
  ASSERT_TRUE(zip_store_entry(zip, "A5012345.DBF", table({"1"}), 0, error)) << error;
  std::string bytes;
  ASSERT_TRUE(zip_read_entry(zip, "A5012345.DBF", bytes));
  EXPECT_EQ(bytes, table({"1"}));
  ASSERT_TRUE(zip_read_entry(zip, "OTHER.TXT", bytes));
  EXPECT_EQ(bytes, "keep me");
  EXPECT_EQ(mode_of(zip), 0600u);  // bank data: the owner's alone
}

TEST_F(UploaderFiles, ZipOverADamagedLeftoverAndIntoNowhere) {
  std::string zip = path("A5012345.ZIP");
  // The leftover begins like a ZIP local header but is cut short.
  ASSERT_TRUE(write_binary_file(zip, "PK\x03\x04 half an archive"));
  std::string error, bytes;
  ASSERT_TRUE(zip_store_entry(zip, "A5012345.DBF", "table", 0, error)) << error;
  ASSERT_TRUE(zip_read_entry(zip, "A5012345.DBF", bytes));
  EXPECT_EQ(bytes, "table");

  EXPECT_FALSE(zip_store_entry(path("no/such/dir/X.ZIP"), "X.DBF", "table", 0, error));
  EXPECT_FALSE(error.empty());
}

TEST_F(UploaderFiles, ArchiveCopyReplacesOrFailsCleanly) {
  ASSERT_TRUE(write_binary_file(path("A.ZIP"), "new zip"));
  ASSERT_TRUE(write_binary_file(archive_ + "A.ZIP", "old"));
  std::string error;
  ASSERT_TRUE(archive_copy(path("A.ZIP"), archive_ + "A.ZIP", error)) << error;
  EXPECT_EQ(read_binary_file(archive_ + "A.ZIP").value_or(""), "new zip");
  EXPECT_EQ(mode_of(archive_ + "A.ZIP"), 0600u);

  EXPECT_FALSE(archive_copy(path("A.ZIP"), path("missing/A.ZIP"), error));
  EXPECT_NE(error.find("missing"), std::string::npos);
}

TEST_F(UploaderFiles, UnchangedTableIsRemoved) {
  std::string packed = table({"101", "102"});
  ASSERT_TRUE(write_binary_file(path("A5012345.DBF"), packed));
  std::string copy, error, carried;
  ASSERT_TRUE(copy_table_locked(path("A5012345.DBF"), copy, error)) << error;
  EXPECT_EQ(copy, packed);
  EXPECT_EQ(table_image_records(copy), 2);
  // The file still equals the copy taken before the upload, so no check was appended and the table
  // goes.
  EXPECT_EQ(retire_table(path("A5012345.DBF"), copy, archive_, "12345", carried, error), RetireResult::removed);
  EXPECT_EQ(access(path("A5012345.DBF").c_str(), F_OK), -1);
}

TEST_F(UploaderFiles, AppendedChecksMoveToTheNextBatch) {
  std::string packed = table({"101", "102"});
  // The file now holds four records where the uploaded copy held two; the last two are the ones
  // carried. A51 already has an archived ZIP, so the next free batch is A52.
  ASSERT_TRUE(write_binary_file(path("A5012345.DBF"), table({"101", "102", "103", "104"})));
  ASSERT_TRUE(write_binary_file(archive_ + "A5012345.ZIP", "uploaded"));
  ASSERT_TRUE(write_binary_file(archive_ + "A5112345.ZIP", "an earlier batch"));
  std::string error, carried;
  EXPECT_EQ(retire_table(path("A5012345.DBF"), packed, archive_, "12345", carried, error), RetireResult::carried)
      << error;
  EXPECT_EQ(carried, path("A5212345.DBF"));
  // Carried records are renumbered from TRANS_ID 1, which is why they equal a fresh table({"103",
  // "104"}).
  EXPECT_EQ(read("A5212345.DBF"), table({"103", "104"}));  // numbered from 1 again
  EXPECT_EQ(mode_of(path("A5212345.DBF")), 0600u);
  EXPECT_EQ(access(path("A5012345.DBF").c_str(), F_OK), -1);
}

// The next batch's table already exists, so the carried record is appended to it rather than
// written as a new file.
TEST_F(UploaderFiles, AppendedChecksJoinANextBatchTableAStoreNodeMade) {
  std::string packed = table({"101"});
  ASSERT_TRUE(write_binary_file(path("A5012345.DBF"), table({"101", "102"})));
  ASSERT_TRUE(write_binary_file(path("A5112345.DBF"), table({"201"})));
  ASSERT_TRUE(write_binary_file(archive_ + "A5012345.ZIP", "uploaded"));
  std::string error, carried;
  EXPECT_EQ(retire_table(path("A5012345.DBF"), packed, archive_, "12345", carried, error), RetireResult::carried)
      << error;
  EXPECT_EQ(read("A5112345.DBF"), table({"201", "102"}));
}

TEST_F(UploaderFiles, TableChangedOtherwiseIsKept) {
  std::string packed = table({"101", "102"});
  // A changed record, a shorter table and an image that is not a table each leave the file exactly
  // as it was.
  for (const std::string& now : {table({"101", "999"}), table({"101"}), std::string("garbage")}) {
    ASSERT_TRUE(write_binary_file(path("A5012345.DBF"), now));
    std::string error, carried;
    EXPECT_EQ(retire_table(path("A5012345.DBF"), packed, archive_, "12345", carried, error), RetireResult::kept);
    EXPECT_EQ(read("A5012345.DBF"), now);
  }
}

// A filing stopped after the carry (and before the table went) is done
// again by the next run: the checks carried then are not carried twice, and
// those recorded since are.
TEST_F(UploaderFiles, AFilingDoneAgainCarriesNoCheckTwice) {
  std::string packed = table({"101", "102"});
  ASSERT_TRUE(write_binary_file(path("A5012345.DBF"), table({"101", "102", "103"})));
  std::string error, carried;
  // The extra argument stands in for the archive step. Here it fails after the carry into A51 has
  // already been written.
  auto archive_fails = [](std::string& why) {
    why = "the archive disk is full";
    return false;
  };
  EXPECT_EQ(retire_table(path("A5012345.DBF"), packed, archive_, "12345", carried, error, archive_fails),
            RetireResult::kept);
  EXPECT_EQ(error, "the archive disk is full");
  EXPECT_EQ(read("A5012345.DBF"), table({"101", "102", "103"}));
  EXPECT_EQ(read("A5112345.DBF"), table({"103"}));

  // A store node recorded another check in the old table meanwhile.
  ASSERT_TRUE(write_binary_file(path("A5012345.DBF"), table({"101", "102", "103", "104"})));
  bool archived = false;
  // The assignment yields true, so the step succeeds and also records that it ran.
  auto archive = [&](std::string&) { return archived = true; };
  EXPECT_EQ(retire_table(path("A5012345.DBF"), packed, archive_, "12345", carried, error, archive),
            RetireResult::carried)
      << error;
  EXPECT_TRUE(archived);
  // Check 103, carried by the first run, is not appended a second time; only 104 is added.
  EXPECT_EQ(read("A5112345.DBF"), table({"103", "104"}));
  EXPECT_EQ(access(path("A5012345.DBF").c_str(), F_OK), -1);
}

TEST_F(UploaderFiles, TheDeliveryMarkStandsBesideTheZip) {
  const std::string zip = path("A5012345.ZIP");
  // The extension is replaced by .SNT. A name without one gets .SNT appended, and a dot in a
  // directory name does not count.
  EXPECT_EQ(delivery_mark_path(zip), path("A5012345.SNT"));
  EXPECT_EQ(delivery_mark_path("/x.y/NOEXT"), "/x.y/NOEXT.SNT");
  EXPECT_FALSE(delivery_marked(zip));
  {
    DeliveryMark mark(zip);
    EXPECT_FALSE(mark.written());
    EXPECT_TRUE(mark.write());
    EXPECT_TRUE(mark.written());
  }
  EXPECT_TRUE(delivery_marked(zip));
  EXPECT_EQ(mode_of(path("A5012345.SNT")), 0600u);
  EXPECT_TRUE(remove_delivery_mark(zip));
  EXPECT_FALSE(delivery_marked(zip));
  // The parent directory does not exist, so the mark cannot be written.
  DeliveryMark nowhere(path("missing/A.ZIP"));
  EXPECT_FALSE(nowhere.write());
}

TEST(UploaderNextBatch, Names) {
  struct Case {
    const char* base;
    const char* merchant;
    const char* expected;
  } cases[] = {
      {"A5012345", "12345", "A5112345"},
      {"CV912345", "12345", "CV012345"},  // the lowest free batch, as the store picks it
      {"A5012345", "99999", ""},          // not this merchant's name
      {"A5X12345", "12345", ""},
      {"12345", "12345", ""},
  };
  // The archive directory does not exist, so these names follow from the base and the merchant
  // alone.
  for (const Case& c : cases)
    EXPECT_EQ(next_batch_base(c.base, c.merchant, "/nonexistent/archive/"), c.expected) << c.base;
}

}  // namespace
