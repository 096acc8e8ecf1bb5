/*
 * Tests the invoice counter kept in INV/QMART.CNT. The first test checks how counter text is
 * parsed. The fixture tests run in a fresh directory and check three things: a missing counter
 * starts at 1, a damaged counter is never rewritten, and processes taking numbers at the same time
 * each get a distinct number.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "ordering/records/invoice_counter.h"
#include "platform/binary_file.h"
#include "platform/text_file.h"

namespace {

// Leading whitespace is skipped ("  7\n99" gives 7) and leading zeros are accepted. Parsing stops
// at the first non-digit ("12abc" gives 12). Empty text, a sign or text with no digits fails.
// 2147483646 is the largest accepted value, and 2147483647 and longer digit strings fail.
TEST(InvoiceCounter, NumbersReadFromTheCounterText) {
  struct Case {
    const char* text;
    bool ok;
    int32_t number;
  } cases[] = {
      {"42", true, 42},           {"  7\n99", true, 7},          {"00042", true, 42},
      {"0", true, 0},             {"12abc", true, 12},            {"abc", false, 0},
      {"", false, 0},             {"-3", false, 0},               {"2147483646", true, 2147483646},
      {"2147483647", false, 0},   {"99999999999999", false, 0},  {"123456789012345678", false, 0},
  };
  for (const Case& c : cases) {
    // Starts at -1, so a case marked ok must really store its number; failing cases do not check
    // it.
    int32_t number = -1;
    EXPECT_EQ(invoice_number_from_text(c.text, number), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(number, c.number) << c.text;
    }
  }
}

class CounterDir : public ::testing::Test {
 protected:
  // Each test gets a new temporary directory as its current directory, holding an INV
  // subdirectory, so the relative counter name lands there and nothing carries over between tests.
  void SetUp() override {
    char pattern[] = "/tmp/qm-counter-XXXXXX";
    dir_ = mkdtemp(pattern);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    std::filesystem::create_directory("INV");
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  // "<missing>" tells an absent counter file apart from an empty one.
  std::string counter() { return read_binary_file("INV/QMART.CNT").value_or("<missing>"); }
  std::filesystem::path dir_, old_;
};

// Trace: with no file, peek gives 1 and creates nothing; take gives 1 and writes "2". After the
// file is set to "42", peek gives 42 and leaves "42"; take gives 42 and writes "43".
TEST_F(CounterDir, MissingCounterStartsAtOneAndPreviewsTakeNothing) {
  EXPECT_EQ(peek_invoice_number(), 1);
  int32_t number = 0;
  ASSERT_EQ(take_invoice_number(number), InvoiceNumberTaken::taken);
  EXPECT_EQ(number, 1);
  EXPECT_EQ(counter(), "2");
  ASSERT_TRUE(write_binary_file("INV/QMART.CNT", "42"));
  EXPECT_EQ(peek_invoice_number(), 42);
  EXPECT_EQ(counter(), "42");
  ASSERT_EQ(take_invoice_number(number), InvoiceNumberTaken::taken);
  EXPECT_EQ(number, 42);
  EXPECT_EQ(counter(), "43");
}

// Each text fails parsing, including "2147483647". Take must report damaged, leave the out value
// at -1 and leave the file's bytes exactly as they were.
TEST_F(CounterDir, DamagedCounterIsLeftAlone) {
  for (const char* text : {"garbage", "2147483647", "-5"}) {
    ASSERT_TRUE(write_binary_file("INV/QMART.CNT", text));
    int32_t number = -1;
    EXPECT_EQ(take_invoice_number(number), InvoiceNumberTaken::damaged) << text;
    EXPECT_EQ(number, -1);
    EXPECT_EQ(counter(), text);
  }
}

// Four forked children each take 40 numbers and send each one down one shared pipe. A duplicate
// fails the set insert, so the numbers must be exactly 1 to 160 and the counter must read "161".
TEST_F(CounterDir, NodesTakingNumbersAtOnceNeverShareOne) {
  constexpr int kNodes = 4, kOrders = 40;
  int pipes[2];
  ASSERT_EQ(pipe(pipes), 0);
  for (int node = 0; node < kNodes; ++node) {
    if (fork() == 0) {
      for (int i = 0; i < kOrders; ++i) {
        int32_t number = 0;
        if (take_invoice_number(number) != InvoiceNumberTaken::taken) _exit(1);
        if (write(pipes[1], &number, sizeof number) != sizeof number) _exit(1);
      }
      _exit(0);
    }
  }
  // The parent closes its write end, so read returns 0 once every child has exited; otherwise the
  // loop would block forever. Each 4-byte write to a pipe is atomic, so numbers from different
  // children do not interleave.
  close(pipes[1]);
  std::set<int32_t> numbers;
  int32_t number;
  while (read(pipes[0], &number, sizeof number) == sizeof number) EXPECT_TRUE(numbers.insert(number).second) << number;
  close(pipes[0]);
  // A non-zero exit means a child got a result other than taken or could not write to the pipe.
  for (int node = 0; node < kNodes; ++node) {
    int status = 0;
    wait(&status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(numbers.size(), static_cast<size_t>(kNodes * kOrders));
  EXPECT_EQ(*numbers.begin(), 1);
  EXPECT_EQ(*numbers.rbegin(), kNodes * kOrders);
  EXPECT_EQ(counter(), std::to_string(kNodes * kOrders + 1));
}

}  // namespace
