// The checks table: its name by day and batch, creation, appending under
// the lock by several processes, and refusing files it must not write to.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "call/store_state.h"
#include "door/session.h"
#include "door/session_time.h"
#include "ordering/order/check_record.h"
#include "ordering/records/checks_table.h"
#include "platform/file_lock.h"

namespace fs = std::filesystem;

namespace {

// Packed fields read by value (gtest would bind references to them).
template <typename T>
T value(T v) { return v; }

// SetUp sets this day and installs fixed_clock as the time source, so today's table is named for
// 10/05.
LocalTime fixed_day;
LocalTime fixed_clock() { return fixed_day; }

class ChecksTable : public ::testing::Test {
 protected:
  // Each test runs with its own temporary directory as the working directory, so relative names
  // such as "CHECKS\\A5012345" stay inside it; TearDown restores the clock and directory before
  // removing it.
  void SetUp() override {
    char pattern[] = "/tmp/checks-table-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    old_cwd_ = fs::current_path();
    fs::current_path(dir_);
    fs::create_directories("CHECKS");
    fs::create_directories("ARCHIVE");
    store_config.checks_location = "CHECKS";
    check_settings = CheckSettings{};
    // The merchant id becomes the last five characters of every table name.
    check_settings.merchant_id = "12345";
    check_settings.archive_directory = "ARCHIVE\\";
    check_settings.check_memo = "Quillmart order";
    check_settings.verify_code = "V";
    check_settings.guarantee_code = "G";
    check_settings.entered_by = "QM";
    fixed_day = LocalTime{2026, 10, 5, 12, 0, 0};
    set_local_time_source(fixed_clock);
    // The door date becomes each record's CK_DATE and ENTRY_DATE.
    set_text(door_session.door_date, "10/05/26");
  }
  void TearDown() override {
    set_local_time_source(nullptr);
    fs::current_path(old_cwd_);
    fs::remove_all(dir_);
  }

  // Fills only the account type, names, check number and bank fields; record_check supplies the
  // amount.
  static CheckRecord sample(const char* number) {
    CheckRecord r;
    clear_check_record(r);
    set_field(r.type_acct, "C");
    set_field(r.f_name1, "Mary Ann");
    set_field(r.l_name1, "Jones");
    set_field(r.ck_number, number);
    set_field(r.ck_aba, "011000015");
    set_field(r.ck_acct, "987654");
    return r;
  }

  // Opens and closes the table for each read, so each read sees what is on disk now.
  static CheckRecord read_back(const std::string& name, long n) {
    CheckRecord r;
    clear_check_record(r);
    int t = table_open(name.c_str());
    EXPECT_GE(t, 0);
    EXPECT_EQ(record_read(t, n, &r), 0);
    table_close(t);
    return r;
  }

  std::string dir_;
  fs::path old_cwd_;
};

// A name is month code, day code, batch digit, then merchant id: 10/05 gives "A5" + "0" + "12345".
// An archived batch 0, found even as lowercase ".zip", moves the name to batch 1; with batches 1
// and 3 archived, batch 2 is the first free one.
TEST_F(ChecksTable, NamesByMonthDayAndBatch) {
  EXPECT_EQ(checks_table_base(10, 5, "12345", "ARCHIVE\\"), "A5012345");
  EXPECT_EQ(checks_table_base(12, 31, "12345", "ARCHIVE\\"), "CV012345");
  EXPECT_EQ(checks_table_base(1, 1, "12345", "ARCHIVE"), "11012345");
  EXPECT_EQ(checks_table_base(9, 10, "12345", "ARCHIVE"), "9A012345");
  std::ofstream("ARCHIVE/a5012345.zip") << "sent";  // found without regard to case
  EXPECT_EQ(checks_table_base(10, 5, "12345", "ARCHIVE\\"), "A5112345");
  std::ofstream("ARCHIVE/A5112345.ZIP") << "sent";
  std::ofstream("ARCHIVE/A5312345.ZIP") << "sent";
  EXPECT_EQ(checks_table_base(10, 5, "12345", "ARCHIVE\\"), "A5212345");
  EXPECT_EQ(todays_checks_table(), "CHECKS\\A5212345");
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(month_code(m), "123456789ABC"[m - 1]);
  for (int d = 1; d <= 31; ++d) EXPECT_EQ(day_code(d), "123456789ABCDEFGHIJKLMNOPQRSTUV"[d - 1]);
}

// "12/31/99" with year 2000 comes back as 1999; an impossible month or day, or text that is no
// date, gives day 0.
TEST_F(ChecksTable, DatesKeepTheirCentury) {
  long day = check_day_number("10/05/26", 2026);
  int y = 0, m = 0, d = 0;
  ASSERT_TRUE(day_to_date(day, &y, &m, &d));
  EXPECT_EQ(y * 10000 + m * 100 + d, 20261005);
  ASSERT_TRUE(day_to_date(check_day_number("12/31/99", 2000), &y, &m, &d));
  EXPECT_EQ(y, 1999);
  EXPECT_EQ(check_day_number("13/45/26", 2026), 0);
  EXPECT_EQ(check_day_number("garbage", 2026), 0);
}

// The second check is a company check, stored with TYPE_ACCT "B" instead of the "C" the sample
// set.
TEST_F(ChecksTable, RecordCheckCreatesAndAppends) {
  Order order;
  order.check = sample("1001");
  record_check(order, 123.45);
  order.check = sample("1002");
  order.company_check = true;
  set_field(order.check.comp_name, "Acme Widgets");
  record_check(order, 9999.99);

  struct stat st;
  ASSERT_EQ(::stat("CHECKS/A5012345.DBF", &st), 0);
  // Owner read and write only.
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "bank accounts are for the owner only";

  int t = table_open("CHECKS\\A5012345");
  ASSERT_GE(t, 0);
  ASSERT_EQ(table_count(t), 2);
  // The layout has the field name F_NAME2 at both the tenth and eleventh positions, and the test
  // holds to that.
  ASSERT_EQ(table_field_count(t), kCheckFieldCount);
  FieldDef tenth{}, eleventh{};
  table_field_info(t, 9, &tenth);
  table_field_info(t, 10, &eleventh);
  EXPECT_STREQ(tenth.name, "F_NAME2");
  EXPECT_STREQ(eleventh.name, "F_NAME2");
  table_close(t);

  CheckRecord first = read_back("CHECKS\\A5012345", 1);
  EXPECT_EQ(value(first.trans_id), 1);
  EXPECT_STREQ(first.mer_id, "12345");
  // Character fields come back blank-padded to their width: "1001" reads "1001  ", the memo is
  // padded to 40 and "QM" to 3.
  EXPECT_STREQ(first.sub_id, "     ");
  EXPECT_STREQ(first.type_acct, "C");
  EXPECT_STREQ(first.ck_number, "1001  ");
  EXPECT_STREQ(first.ck_memo, ("Quillmart order" + std::string(25, ' ')).c_str());
  EXPECT_STREQ(first.ck_verify, "V");
  EXPECT_STREQ(first.entered_by, "QM ");
  EXPECT_STREQ(first.sys1, "    ");
  EXPECT_DOUBLE_EQ(value(first.ck_amnt), 123.45);
  EXPECT_EQ(value(first.ck_date), check_day_number("10/05/26", 2026));
  EXPECT_EQ(value(first.entry_date), value(first.ck_date));

  CheckRecord second = read_back("CHECKS\\A5012345", 2);
  EXPECT_EQ(value(second.trans_id), 2);
  EXPECT_STREQ(second.type_acct, "B");
  EXPECT_DOUBLE_EQ(value(second.ck_amnt), 9999.99);
}

// A type switch of "p" stores TYPE_ACCT "E" for personal and company checks alike.
TEST_F(ChecksTable, TypeSwitchAndAmountLimits) {
  check_settings.type_switch = "p";
  Order order;
  order.check = sample("2001");
  record_check(order, 10.0);
  EXPECT_STREQ(read_back("CHECKS\\A5012345", 1).type_acct, "E");
  order.check = sample("2003");
  order.company_check = true;
  record_check(order, 10.0);
  EXPECT_STREQ(read_back("CHECKS\\A5012345", 2).type_acct, "E") << "the switch wins over a company check";
  order.company_check = false;

  // A total the table cannot hold is refused before anything is appended.
  order.check = sample("2002");
  // 9999.99 was appended above and 10000.00 is refused, so the record count stays at 2.
  record_check(order, 10000.00);
  int t = table_open("CHECKS\\A5012345");
  EXPECT_EQ(table_count(t), 2);
  table_close(t);
}

// Each case overwrites today's table with its bytes; the append must refuse with the expected code
// and leave the bytes exactly as written.
TEST_F(ChecksTable, DamagedOrForeignFilesAreLeftAlone) {
  struct Bad {
    const char* what;
    std::string bytes;
    CheckAppend expected;
  };
  // A dBASE table of another layout: one C field.
  ASSERT_EQ(table_create("CHECKS\\OTHER", 1, std::array<FieldDef, 1>{{{"NAME", 'C', 10, 0}}}.data()), 0);
  // The valid table of another layout is read as raw bytes and used as the third case.
  std::ifstream in("CHECKS/OTHER.DBF", std::ios::binary);
  std::string other((std::istreambuf_iterator<char>(in)), {});
  const Bad cases[] = {
      {"text", "this is not a table\r\n", CheckAppend::cannot_open},
      {"cut header", std::string("\x03\x7e\x0a\x05\x00\x00\x00\x00\x41\x02", 10), CheckAppend::cannot_open},
      {"other layout", other, CheckAppend::wrong_layout},
  };
  for (const Bad& bad : cases) {
    std::ofstream("CHECKS/A5012345.DBF", std::ios::binary | std::ios::trunc) << bad.bytes;
    CheckRecord r = sample("3001");
    EXPECT_EQ(append_check([] { return std::string("CHECKS\\A5012345"); }, r), bad.expected) << bad.what;
    std::ifstream after("CHECKS/A5012345.DBF", std::ios::binary);
    std::string now((std::istreambuf_iterator<char>(after)), {});
    EXPECT_EQ(now, bad.bytes) << bad.what << ": the file is untouched";
  }
}

TEST_F(ChecksTable, MissingDirectoryCannotCreate) {
  CheckRecord r = sample("4001");
  // A missing directory is not created: the append reports cannot_create.
  EXPECT_EQ(append_check([] { return std::string("NOWHERE\\A5012345"); }, r), CheckAppend::cannot_create);
}

// Several processes append at once: no record lost, none doubled, and each
// TRANS_ID equals its record number.
TEST_F(ChecksTable, ConcurrentNodesLoseNothing) {
  // Each of 4 forked processes appends 25 checks and exits with its failure count, so exit status
  // 0 means every append succeeded.
  constexpr int kNodes = 4, kEach = 25;
  pid_t children[kNodes];
  for (int node = 0; node < kNodes; ++node) {
    children[node] = ::fork();
    ASSERT_GE(children[node], 0);
    if (children[node] == 0) {
      int failures = 0;
      for (int i = 0; i < kEach; ++i) {
        // Check numbers node * 1000 + i are distinct across processes, so 100 distinct numbers
        // show that none was lost or doubled.
        CheckRecord r = sample(std::to_string(node * 1000 + i).c_str());
        if (append_check(todays_checks_table, r) != CheckAppend::appended) ++failures;
      }
      ::_exit(failures);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  int t = table_open("CHECKS\\A5012345");
  ASSERT_GE(t, 0);
  ASSERT_EQ(table_count(t), kNodes * kEach);
  std::set<std::string> numbers;
  for (long n = 1; n <= kNodes * kEach; ++n) {
    CheckRecord r;
    ASSERT_EQ(record_read(t, n, &r), 0);
    // TRANS_ID matching the record number shows each append counted the table under the lock.
    EXPECT_EQ(value(r.trans_id), n);
    numbers.insert(r.ck_number);
  }
  EXPECT_EQ(numbers.size(), static_cast<size_t>(kNodes * kEach));
  table_close(t);
}

// The uploader removes a table it has sent while holding its lock; a node
// that was waiting for the lock puts its check into the next batch's table.
TEST_F(ChecksTable, TableRemovedWhileWaitingGoesToNextBatch) {
  CheckRecord first = sample("5001");
  ASSERT_EQ(append_check(todays_checks_table, first), CheckAppend::appended);

  // The child writes 'L' once it holds the table's lock, or 'F' if it could not get it, so the
  // parent appends only while the lock is held.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t uploader = ::fork();
  ASSERT_GE(uploader, 0);
  if (uploader == 0) {
    int fd = ::open("CHECKS/A5012345.DBF", O_RDWR);
    bool locked = fd >= 0 && lock_range(fd, kTableLockStart, kTableLockLength, LockKind::Exclusive, true);
    char c = locked ? 'L' : 'F';
    if (::write(ready[1], &c, 1) != 1) ::_exit(2);
    ::usleep(300000);  // the node is now waiting for the lock
    // Archiving batch 0 and unlinking the table before exiting (which ends the lock) makes today's
    // name resolve to batch 1.
    std::ofstream("ARCHIVE/A5012345.ZIP") << "sent";
    ::unlink("CHECKS/A5012345.DBF");
    ::_exit(locked ? 0 : 1);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'L');
  CheckRecord second = sample("5002");
  long number = 0;
  // This call waits for the lock, then finds its table gone and appends to A5112345 instead, as
  // record 1 there.
  EXPECT_EQ(append_check(todays_checks_table, second, &number), CheckAppend::appended);
  int status = 0;
  ::waitpid(uploader, &status, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_EQ(number, 1);
  EXPECT_FALSE(fs::exists("CHECKS/A5012345.DBF"));
  EXPECT_STREQ(read_back("CHECKS\\A5112345", 1).ck_number, "5002  ");
}

}  // namespace
