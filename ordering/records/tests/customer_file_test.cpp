/*
 * Tests the customer file QMART.USE: fixed-size records, the first a header, and each caller a
 * record that is found by name or appended. Each test runs with its own temporary directory as the
 * working directory, so the relative name stays inside it. The add helper looks a name up, checks
 * the expected CustomerLookup and returns the record's position as text. The tests cover creation
 * and permissions, name matching, saved fields, offsets past 64 KB, files cut mid-record and
 * several processes adding callers at once.
 */
#include "ordering/records/customer_file.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/binary_file.h"

namespace {

class CustomerFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qm-customers-XXXXXX";
    dir_ = mkdtemp(pattern);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  std::string bytes() { return read_binary_file("QMART.USE").value_or(""); }
  std::string add(const std::string& name, CustomerLookup expect = CustomerLookup::added) {
    CustomerRecord record;
    EXPECT_EQ(find_customer_in("QMART.USE", name, record), expect) << name;
    // The position is returned as text so the tests can compare it with "2", "3" and so on.
    return std::to_string(record.position);
  }
  std::filesystem::path dir_, old_;
};

TEST_F(CustomerFileTest, FirstCallerBecomesRecordTwoAfterTheHeader) {
  ASSERT_TRUE(ensure_customer_file_at("QMART.USE"));
  // A new file is exactly one record long: the header.
  ASSERT_EQ(bytes().size(), kCustomerRecordSize);
  EXPECT_EQ(std::filesystem::status("QMART.USE").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
      << "callers' names and addresses are the owner's alone";
  // The header begins with two zero bytes, where a caller's record holds its own position.
  EXPECT_EQ(bytes()[0], 0);
  EXPECT_EQ(bytes()[1], 0);
  CustomerRecord record;
  ASSERT_EQ(find_customer_in("QMART.USE", "JOHN Q PUBLIC", record), CustomerLookup::added);
  EXPECT_EQ(record.position, 2);
  std::string file = bytes();
  ASSERT_EQ(file.size(), 2 * kCustomerRecordSize);
  // Bytes 212 and 213 are record 2's position, low byte first, and its name starts two bytes
  // later.
  EXPECT_EQ(file[212], 2);
  EXPECT_EQ(file[213], 0);
  EXPECT_EQ(slot_text(file, 214, 26), "JOHN Q PUBLIC");
  // After the 13-character name the field holds only zero bytes, not blanks.
  EXPECT_EQ(file.find_first_not_of('\0', 214 + 13), std::string::npos);
  // A second start finds the same record; the file does not grow.
  ASSERT_TRUE(ensure_customer_file_at("QMART.USE"));
  add("JOHN Q PUBLIC", CustomerLookup::found);
  EXPECT_EQ(bytes().size(), 2 * kCustomerRecordSize);
}

TEST_F(CustomerFileTest, MatchIsAnExactCasePrefixAndNeverTheHeader) {
  ASSERT_TRUE(ensure_customer_file_at("QMART.USE"));
  EXPECT_EQ(add("JOHN PARKERSON"), "2");
  // A stored name that begins with the sought name matches, case exact: "JOHN PARKER" finds "JOHN
  // PARKERSON", "john parker" does not, and the header's marker as a name never matches record 1.
  EXPECT_EQ(add("JOHN PARKER", CustomerLookup::found), "2");  // the longer name comes first
  EXPECT_EQ(add("john parker"), "3");
  EXPECT_EQ(add(std::string(kCustomerFileMarker)), "4");
}

TEST_F(CustomerFileTest, SavedFieldsComeBackAndOtherRecordsStay) {
  ASSERT_TRUE(ensure_customer_file_at("QMART.USE"));
  add("ANN");
  CustomerRecord bob;
  ASSERT_EQ(find_customer_in("QMART.USE", "BOB", bob), CustomerLookup::added);
  // The street is cut to 30 characters and the zip to 11.
  set_customer_field(bob, CustomerField::street, std::string(50, 'S'));  // cut to 30
  set_customer_field(bob, CustomerField::zip, "12345-67890123");
  ASSERT_TRUE(save_customer_record_in("QMART.USE", bob));
  CustomerRecord again;
  ASSERT_EQ(find_customer_in("QMART.USE", "BOB", again), CustomerLookup::found);
  EXPECT_EQ(customer_field(again, CustomerField::street), std::string(30, 'S'));
  EXPECT_EQ(customer_field(again, CustomerField::zip), "12345-67890");
  EXPECT_EQ(slot_text(bytes(), 214, 26), "ANN");
  CustomerRecord header;
  // A default record has position 0, and save refuses it.
  EXPECT_FALSE(save_customer_record_in("QMART.USE", header));  // position 0: never written
}

// 310 records run past 65535 bytes, so record 311 must be written at its full offset; its city
// sits 111 bytes into the record, 31 wide.
TEST_F(CustomerFileTest, RecordPastSixtyFourKilobytesIsSavedAtItsTrueOffset) {
  std::string file(310 * kCustomerRecordSize, '\0');
  for (int k = 2; k <= 310; ++k) put_slot_text(file, (k - 1) * kCustomerRecordSize + 2, 26, "CALLER " + std::to_string(k));
  ASSERT_TRUE(write_binary_file("QMART.USE", file));
  CustomerRecord record;
  ASSERT_EQ(find_customer_in("QMART.USE", "NEWCOMER", record), CustomerLookup::added);
  ASSERT_EQ(record.position, 311);
  set_customer_field(record, CustomerField::city, "FAR AWAY");
  ASSERT_TRUE(save_customer_record_in("QMART.USE", record));
  EXPECT_EQ(slot_text(bytes(), 310 * kCustomerRecordSize + 111, 31), "FAR AWAY");
  EXPECT_EQ(bytes().size(), 311 * kCustomerRecordSize);
}

TEST_F(CustomerFileTest, FileCutMidRecordKeepsItsWholeRecords) {
  ASSERT_TRUE(ensure_customer_file_at("QMART.USE"));
  add("ANN");
  // A partial record of 100 bytes follows the whole ones; BOB takes record 3 and the file ends at
  // exactly 3 records, so the partial tail is overwritten.
  std::string file = bytes() + std::string(100, 'x');  // a record cut short
  ASSERT_TRUE(write_binary_file("QMART.USE", file));
  EXPECT_EQ(add("BOB"), "3");
  EXPECT_EQ(bytes().size(), 3 * kCustomerRecordSize);
  EXPECT_EQ(add("ANN", CustomerLookup::found), "2");
  // Something else entirely: an empty file gets a header first.
  ASSERT_TRUE(write_binary_file("QMART.USE", ""));
  EXPECT_EQ(add("CAROL"), "2");
  EXPECT_EQ(slot_text(bytes(), 2, 26), kCustomerFileMarker);
  std::filesystem::remove("QMART.USE");
  // Lookup does not create a missing file; it reports cannot_open.
  add("DAVE", CustomerLookup::cannot_open);
}

// Six processes each add and save 15 callers; every record must hold its own position, the saved
// name at offset 28 must equal the looked-up name at offset 2, and all 90 names must differ, so no
// two processes shared a slot.
TEST_F(CustomerFileTest, NodesAddingCallersAtOnceEachGetTheirOwnRecord) {
  ASSERT_TRUE(ensure_customer_file_at("QMART.USE"));
  constexpr int kNodes = 6, kCallers = 15;
  for (int node = 0; node < kNodes; ++node) {
    if (fork() == 0) {
      for (int i = 0; i < kCallers; ++i) {
        CustomerRecord record;
        std::string name = "NODE" + std::to_string(node) + " CALLER" + std::to_string(i);
        if (find_customer_in("QMART.USE", name, record) != CustomerLookup::added) _exit(1);
        set_customer_field(record, CustomerField::name, name);
        if (!save_customer_record_in("QMART.USE", record)) _exit(1);
      }
      _exit(0);
    }
  }
  for (int node = 0; node < kNodes; ++node) {
    int status = 0;
    wait(&status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::string file = bytes();
  ASSERT_EQ(file.size(), (1 + kNodes * kCallers) * kCustomerRecordSize);
  std::set<std::string> names;
  for (size_t k = 2; k <= kNodes * kCallers + 1; ++k) {
    size_t at = (k - 1) * kCustomerRecordSize;
    EXPECT_EQ(static_cast<unsigned char>(file[at]) | static_cast<unsigned char>(file[at + 1]) << 8, k);
    EXPECT_EQ(slot_text(file, at + 2, 26), slot_text(file, at + 28, 26));
    names.insert(slot_text(file, at + 2, 26));
  }
  EXPECT_EQ(names.size(), static_cast<size_t>(kNodes * kCallers));
}

}  // namespace
