// The journal entry's text: everything an order's effects need comes back
// as it was written, marks count only when whole, and text that is not a
// whole entry is refused with a reason.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ordering/journal/order_entry.h"

namespace {

// Builds an entry with every part filled, using values that stress the text form: a stock number
// holding a line end, archive bytes with CR LF pairs and an embedded NUL, and customer bytes set
// at offsets 2 and 211, the first text slot and the last byte of the 212-byte record.
OrderEntry sample_entry() {
  OrderEntry e;
  e.invoice_number = 42;
  e.node = "3";
  e.caller = "JOHN DOE";
  e.date = "10/05/26";
  e.time = "12:00:00";
  e.method = 4;
  e.total = 123.45;
  e.lines.push_back({1, 3, 30.0, "W-1", "    10", "     7"});
  e.lines.push_back({2, 1, 6.0, "G 2\n", "U", "U"});  // any bytes, a line end too
  e.archive_name = "INV\\42.INV";
  e.archive_offset = 1000;
  static const char kArchive[] = "ARCHIVE\r\nend\r\nline.record 9\r\n\0\x1a";
  // Taking sizeof less one drops only the literal's closing NUL; the pointer-and-length
  // constructor keeps the NUL inside the text, where a plain C-string constructor would stop.
  e.archive_bytes = std::string(kArchive, sizeof kArchive - 1);
  e.note_name = "PURCHASE.3";
  e.note_bytes = "Quillmart Version SE01\r\n\r\nJOHN DOE has completed an online purchase";
  e.customer.position = 7;
  e.customer.bytes[2] = 'J';
  e.customer.bytes[211] = 'x';
  e.has_check = true;
  std::strcpy(e.check.ck_number, "1001");
  e.check.ck_amnt = 123.45;
  e.check_table = "CHECKS\\A5012345";
  e.checks_location = "CHECKS";
  e.merchant_id = "12345";
  e.archive_directory = "ARCHIVE\\";
  return e;
}

// Compares every written field one by one; done is left out because each test checks the marks
// itself.
void expect_same(const OrderEntry& a, const OrderEntry& b) {
  EXPECT_EQ(a.invoice_number, b.invoice_number);
  EXPECT_EQ(a.node, b.node);
  EXPECT_EQ(a.caller, b.caller);
  EXPECT_EQ(a.date, b.date);
  EXPECT_EQ(a.time, b.time);
  EXPECT_EQ(a.method, b.method);
  EXPECT_EQ(a.total, b.total);
  // ASSERT stops the test on a size mismatch, so the loop below never indexes past the shorter
  // list.
  ASSERT_EQ(a.lines.size(), b.lines.size());
  for (size_t i = 0; i < a.lines.size(); ++i) {
    EXPECT_EQ(a.lines[i].record, b.lines[i].record);
    EXPECT_EQ(a.lines[i].quantity, b.lines[i].quantity);
    EXPECT_EQ(a.lines[i].price, b.lines[i].price);
    EXPECT_EQ(a.lines[i].stock_number, b.lines[i].stock_number);
    EXPECT_EQ(a.lines[i].before, b.lines[i].before);
    EXPECT_EQ(a.lines[i].after, b.lines[i].after);
  }
  EXPECT_EQ(a.archive_name, b.archive_name);
  EXPECT_EQ(a.archive_offset, b.archive_offset);
  EXPECT_EQ(a.archive_bytes, b.archive_bytes);
  EXPECT_EQ(a.note_name, b.note_name);
  EXPECT_EQ(a.note_bytes, b.note_bytes);
  EXPECT_EQ(a.customer.position, b.customer.position);
  EXPECT_EQ(a.customer.bytes, b.customer.bytes);
  EXPECT_EQ(a.has_check, b.has_check);
  // CheckRecord is a packed C struct with no equality operator, so its bytes are compared whole,
  // including whatever follows each text's NUL.
  EXPECT_EQ(std::memcmp(&a.check, &b.check, sizeof a.check), 0);
  EXPECT_EQ(a.check_table, b.check_table);
  EXPECT_EQ(a.checks_location, b.checks_location);
  EXPECT_EQ(a.merchant_id, b.merchant_id);
  EXPECT_EQ(a.archive_directory, b.archive_directory);
}

// A fresh entry reads back with no marks; once two whole marks and a partial third are appended,
// the text still reads, the fields are unchanged and done holds exactly counter and archive.
TEST(OrderEntry, ComesBackAsWrittenWithWholeMarksOnly) {
  const OrderEntry written = sample_entry();
  std::string text = entry_text(written);
  OrderEntry read;
  std::string problem;
  ASSERT_TRUE(read_entry(text, read, problem)) << problem;
  expect_same(written, read);
  EXPECT_TRUE(read.done.empty());

  // Marks as effects complete; the last one cut short by a crash.
  text += done_mark(Effect::counter) + done_mark(Effect::archive) + "done chec";
  ASSERT_TRUE(read_entry(text, read, problem)) << problem;
  expect_same(written, read);
  EXPECT_EQ(read.done, (std::set<Effect>{Effect::counter, Effect::archive}));
}

// Only invoice_number is set and the rest keeps OrderEntry's defaults, so the empty form of each
// optional part must survive the round trip too.
TEST(OrderEntry, AnOrderWithoutCheckCustomerOrArchive) {
  OrderEntry written;
  written.invoice_number = 0;
  OrderEntry read;
  std::string problem;
  ASSERT_TRUE(read_entry(entry_text(written), read, problem)) << problem;
  expect_same(written, read);
}

// Tries every proper prefix, from the empty text (n = 0) to one byte short, and each must fail
// with a reason, so no cut lands on a point that parses as a whole entry.
TEST(OrderEntry, EveryCutShortEntryIsRefused) {
  const std::string text = entry_text(sample_entry());
  size_t whole = text.size();
  for (size_t n = 0; n < whole; ++n) {
    OrderEntry read;
    std::string problem;
    EXPECT_FALSE(read_entry(text.substr(0, n), read, problem)) << "cut at " << n;
    EXPECT_FALSE(problem.empty());
  }
}

TEST(OrderEntry, FieldsThatDoNotBelongAreRefused) {
  const std::string good = entry_text(sample_entry());
  // Replaces the first occurrence of from; EXPECT_NE reports a pattern missing from the good text,
  // since such a case would not test what it names.
  auto with = [&good](const std::string& from, const std::string& to) {
    std::string text = good;
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  // Each field is written as its name, a blank, its byte count and a line end, then that many
  // bytes; every case changes one spot, and most keep the count right so that only the rule the
  // case names is broken.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"another header", with("JOURNAL 1", "JOURNAL 2")},
      {"an unknown field", with("node 1\n3\n", "nodes 1\n3\n")},
      {"a field given twice", with("node 1\n3\n", "node 1\n3\nnode 1\n4\n")},
      {"a length past the value", with("node 1\n3\n", "node 2\n3\n")},
      {"a length that is no number", with("node 1\n", "node x\n")},
      {"a negative invoice", with("invoice 2\n42\n", "invoice 3\n-42\n")},
      {"an invoice past the counter's limit", with("invoice 2\n42\n", "invoice 10\n2147483647\n")},
      {"a method past check", with("method 1\n4\n", "method 1\n5\n")},
      {"a total that is no number", with("total 6\n123.45", "total 6\n12x.45")},
      {"a quantity of 0", with("line.quantity 1\n3\n", "line.quantity 1\n0\n")},
      {"a line field before its record", with("line.record 1\n1\n", "")},
      {"an archive named for another order", with("archive.name 10\nINV\\42.INV", "archive.name 10\nINV\\43.INV")},
      {"a purchase note in a directory", with("note.name 10\nPURCHASE.3", "note.name 10\n..\\CHASE.3")},
      {"a checks table above the store", with("check.table 15\nCHECKS\\A5012345", "check.table 15\n..\\\\A5012345")},
      {"a customer record of another size", with("customer.record 212\n", "customer.record 211\n")},
      {"a check without its record", with("check.record ", "check.recorX ")},
  };
  for (const auto& c : cases) {
    OrderEntry read;
    std::string problem;
    EXPECT_FALSE(read_entry(c.text, read, problem)) << c.what;
    EXPECT_FALSE(problem.empty()) << c.what;
  }
}

}  // namespace
