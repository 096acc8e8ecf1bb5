// Completing orders from the journal: an entry applied again, in whole or
// from any point where a node stopped between two effects, leaves the
// store's files exactly as one application does; what changed under a
// waiting entry is told and left alone; an entry that cannot be read is set
// aside without stopping the store.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "ordering/journal/finish_orders.h"
#include "ordering/journal/journal_files.h"
#include "ordering/records/checks_table.h"
#include "ordering/records/customer_file.h"
#include "platform/binary_file.h"
#include "tables/catalog_layout.h"

namespace fs = std::filesystem;

namespace {

// Builds two catalog records: record 1 with quantity "    10" and stock number W-1, and record 2
// with quantity "U" and G-2, the items entry_for orders.
void make_catalog() {
  ASSERT_EQ(table_create("QMART", kCatalogFieldCount, kCatalogFields), 0);
  int table = table_open("QMART");
  ASSERT_GE(table, 0);
  const char* items[][2] = {{"    10", "W-1"}, {"U", "G-2"}};
  for (auto& item : items) {
    CatalogRecord record{};
    std::snprintf(record.category, sizeof record.category, "%s", "TOOLS");
    std::snprintf(record.quantity, sizeof record.quantity, "%s", item[0]);
    std::snprintf(record.stockno, sizeof record.stockno, "%s", item[1]);
    ASSERT_GT(record_append(table, &record), 0);
  }
  table_close(table);
  ASSERT_EQ(index_create("QMART", kCatalogKeyLength, 'C', 1, kCatalogKeyExpression), 0);
}

// Everything an order changes, as bytes, to compare one store with another.
std::map<std::string, std::string> store_files() {
  std::map<std::string, std::string> files;
  // Compares the counter, archive, note, customer file and catalog as bytes, the checks table by
  // record count and the journal by entry count. An absent file reads as <missing>, so a file
  // created when it should not be also shows up.
  for (const char* name : {"INV/QMART.CNT", "INV/5.INV", "PURCHASE.3", "QMART.USE", "QMART.DBF"})
    files[name] = read_binary_file(name).value_or("<missing>");
  int table = table_open("CHECKS\\A5012345");
  files["checks"] = table < 0 ? "<missing>" : std::to_string(table_count(table));
  if (table >= 0) table_close(table);
  files["entries"] = std::to_string(journal_entry_numbers().size());
  return files;
}

class FinishOrders : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test works in a fresh temporary directory made current, since the journal code lists
    // and opens entries relative to the current directory.
    char pattern[] = "/tmp/finish-orders-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    old_cwd_ = fs::current_path();
    fs::current_path(dir_);
    fs::create_directories("INV");
    fs::create_directories("CHECKS");
    fs::create_directories("ARCHIVE");
    make_catalog();
    // The counter starts at 5, and INV/5.INV already holds 21 bytes (19 characters plus CR LF),
    // the archive_offset entry_for uses.
    ASSERT_TRUE(write_binary_file("INV/QMART.CNT", "5"));
    ASSERT_TRUE(write_binary_file("INV/5.INV", "AN OLDER ORDER FIVE\r\n"));
    ASSERT_TRUE(ensure_customer_file_at(kCustomerFile));
    CustomerRecord found;
    // find_customer_in must add a new record for the caller; that record, position included,
    // becomes the entry's customer.
    ASSERT_EQ(find_customer_in(kCustomerFile, "JOHN DOE", found), CustomerLookup::added);
    entry_ = entry_for(found);
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    fs::remove_all(dir_);
  }

  static OrderEntry entry_for(const CustomerRecord& customer) {
    OrderEntry e;
    e.invoice_number = 5;
    e.node = "3";
    e.caller = "JOHN DOE";
    // Record 1 goes from 10 to 7 for 3 units; record 2 is ordered, but its before equals its
    // after, so its stored quantity does not change.
    e.lines.push_back({1, 3, 30.0, "W-1", "    10", "     7"});
    e.lines.push_back({2, 2, 12.0, "G-2", "U     ", "U     "});  // as the table stores it
    e.archive_name = "INV\\5.INV";
    e.archive_offset = 21;
    e.archive_bytes = "ARCHIVE 00005\r\n3 WIDGETS\r\n";
    e.note_name = "PURCHASE.3";
    e.note_bytes = "Quillmart Version SE01\r\n\r\nJOHN DOE has completed an online purchase";
    e.customer = customer;
    set_customer_field(e.customer, CustomerField::street, "1 MAIN ST");
    e.has_check = true;
    CheckSettings settings;
    settings.merchant_id = "12345";
    std::strcpy(e.check.ck_number, "1001");
    complete_check_record(e.check, settings, "10/05/26", 2026, 42.50, false);
    e.check_table = "CHECKS\\A5012345";
    e.checks_location = "CHECKS";
    e.merchant_id = "12345";
    e.archive_directory = "ARCHIVE";
    return e;
  }

  // The order applied once, as the node that took it does.
  void record_once() {
    // The entry is written first, because apply_entry marks effects by appending to its file and
    // removes the file at the end.
    ASSERT_TRUE(write_journal_entry(entry_));
    OrderCatalog catalog;
    ASSERT_TRUE(catalog.open());
    EntryOutcome outcome = apply_entry(entry_, catalog, true);
    EXPECT_TRUE(outcome.complete);
    for (const std::string& problem : outcome.problems) ADD_FAILURE() << problem;
  }

  // What the next node finds and does.
  LeftOrders finish() {
    OrderCatalog catalog;
    EXPECT_TRUE(catalog.open());
    // Calls finish_entries_held directly, without taking the counter lock.
    return finish_entries_held(catalog);
  }

  fs::path dir_, old_cwd_;
  OrderEntry entry_;
};

TEST_F(FinishOrders, OneApplicationChangesEveryFileOnce) {
  std::map<std::string, std::string> before = store_files();
  record_once();
  std::map<std::string, std::string> after = store_files();
  // One application moves the counter from 5 to 6, appends the archive copy after the 21 old
  // bytes, and leaves no entry behind.
  EXPECT_EQ(after["INV/QMART.CNT"], "6");
  EXPECT_EQ(after["INV/5.INV"], "AN OLDER ORDER FIVE\r\nARCHIVE 00005\r\n3 WIDGETS\r\n");
  EXPECT_EQ(after["PURCHASE.3"], entry_.note_bytes);
  // The nine bytes read at 212 + 80 are the length of the street "1 MAIN ST" set in entry_for.
  EXPECT_EQ(after["QMART.USE"].substr(212 + 80, 9), "1 MAIN ST");
  EXPECT_NE(after["QMART.DBF"], before["QMART.DBF"]);
  EXPECT_EQ(after["checks"], "1");
  EXPECT_EQ(after["entries"], "0");
}

// A node stopped after any number of effects, before it marked them: the
// next node completes the order, and every file ends as after one whole
// application.
TEST_F(FinishOrders, StoppedAfterAnyEffectEndsAsOneWholeApplication) {
  record_once();
  const std::map<std::string, std::string> once = store_files();
  // kEffects has six effects, so stopped_after runs from 0 to 6; with marked and unmarked, that
  // gives fourteen runs.
  for (size_t stopped_after = 0; stopped_after <= std::size(kEffects); ++stopped_after) {
    for (bool marked : {false, true}) {
      // TearDown and SetUp give each run a fresh store, while the snapshot once comes from the
      // first store.
      TearDown();
      SetUp();
      ASSERT_TRUE(write_journal_entry(entry_));
      OrderCatalog catalog;
      ASSERT_TRUE(catalog.open());
      EntryOutcome ignored;
      for (size_t i = 0; i < stopped_after; ++i) {
        // Effects are applied by hand so the run can stop between two of them, as a node that
        // stopped there would.
        ASSERT_TRUE(apply_effect(kEffects[i], entry_, catalog, true, ignored));
        if (marked) mark_effect_done(entry_.invoice_number, kEffects[i]);
      }
      // The catalog is closed so that finish opens its own, as a different node would.
      catalog.close();
      LeftOrders left = finish();
      ASSERT_EQ(left.orders.size(), 1u);
      EXPECT_TRUE(left.orders[0].complete) << stopped_after;
      for (const std::string& problem : left.orders[0].problems) ADD_FAILURE() << stopped_after << ": " << problem;
      EXPECT_EQ(left.highest_number, 5);
      EXPECT_EQ(store_files(), once) << "stopped after " << stopped_after << " effects, marked " << marked;
    }
  }
}

TEST_F(FinishOrders, AnArchiveCopyCutShortIsWrittenWhole) {
  record_once();
  const std::map<std::string, std::string> once = store_files();
  TearDown();
  SetUp();
  ASSERT_TRUE(write_journal_entry(entry_));
  // Five torn bytes now sit at offset 21; the expected file equals one clean application, so the
  // copy written at archive_offset must replace them, not follow them.
  ASSERT_TRUE(append_binary_file("INV/5.INV", "ARCHI"));  // the copy's first bytes, then the crash
  finish();
  EXPECT_EQ(store_files()["INV/5.INV"], once.at("INV/5.INV"));
}

TEST_F(FinishOrders, WhatChangedUnderAWaitingEntryIsToldAndLeftAlone) {
  ASSERT_TRUE(write_journal_entry(entry_));
  // The catalog's first item changed, and another caller took the slot.
  int table = table_open("QMART");
  CatalogRecord item{};
  ASSERT_EQ(record_read(table, 1, &item), 0);
  // Quantity 4 differs from the entry's before value "    10", and the test expects the stock
  // effect to leave it in place.
  std::strcpy(item.quantity, "     4");
  ASSERT_EQ(record_write(table, 1, &item), 0);
  table_close(table);
  CustomerRecord other = entry_.customer;
  set_customer_field(other, CustomerField::caller_name, "MARY ROE");
  // The customer slot the entry would write now holds another caller's record.
  ASSERT_TRUE(save_customer_record_in(kCustomerFile, other));

  LeftOrders left = finish();
  ASSERT_EQ(left.orders.size(), 1u);
  EXPECT_TRUE(left.orders[0].complete);
  std::string told;
  for (const std::string& problem : left.orders[0].problems) told += problem + "\n";
  EXPECT_NE(told.find("Order 00005: item 1 of QMART.DBF no longer holds stock number W-1"), std::string::npos) << told;
  EXPECT_NE(told.find("holds another caller"), std::string::npos) << told;
  table = table_open("QMART");
  ASSERT_EQ(record_read(table, 1, &item), 0);
  table_close(table);
  EXPECT_STREQ(item.quantity, "     4");
  // The other caller's name is still in the customer file: 8 bytes at offset 214.
  EXPECT_EQ(read_binary_file("QMART.USE")->substr(212 + 2, 8), "MARY ROE");
}

TEST_F(FinishOrders, ACheckWhoseTableWasSentMeanwhileIsNotRecordedTwice) {
  ASSERT_TRUE(write_journal_entry(entry_));
  mark_effect_done(5, Effect::counter);
  // The table the order named went with the upload (maybe with the check).
  ASSERT_TRUE(write_binary_file("ARCHIVE/A5012345.ZIP", "PK"));
  LeftOrders left = finish();
  ASSERT_EQ(left.orders.size(), 1u);
  EXPECT_TRUE(left.orders[0].complete);
  ASSERT_FALSE(left.orders[0].problems.empty());
  EXPECT_NE(left.orders[0].problems.back().find("may have gone with CHECKS\\A5012345"), std::string::npos)
      << left.orders[0].problems.back();
  EXPECT_FALSE(fs::exists("CHECKS/A5012345.DBF"));
}

TEST_F(FinishOrders, ACheckThatCannotBeRecordedWaitsForTheNextStart) {
  // Bytes that are not a table make the check effect fail, so the order stays incomplete and its
  // entry stays in the journal.
  ASSERT_TRUE(write_binary_file("CHECKS/A5012345.DBF", "not a table at all"));
  ASSERT_TRUE(write_journal_entry(entry_));
  LeftOrders left = finish();
  ASSERT_EQ(left.orders.size(), 1u);
  EXPECT_FALSE(left.orders[0].complete);
  EXPECT_EQ(journal_entry_numbers(), std::vector<int32_t>{5});
  std::vector<std::string> report = left_orders_report(left);
  EXPECT_NE(report.back().find("stays in the order journal"), std::string::npos);
  // Once the table is sound, the next start records the check, once; the
  // rest was marked done and is not applied again.
  fs::remove("CHECKS/A5012345.DBF");
  // The catalog bytes are saved to show that the second finish does not apply the stock change
  // again.
  std::string stock = read_binary_file("QMART.DBF").value_or("");
  left = finish();
  ASSERT_EQ(left.orders.size(), 1u);
  EXPECT_TRUE(left.orders[0].complete);
  EXPECT_EQ(store_files()["checks"], "1");
  EXPECT_EQ(read_binary_file("QMART.DBF").value_or(""), stock);
}

TEST_F(FinishOrders, AnEntryThatCannotBeReadIsSetAsideAndItsNumberSkipped) {
  // The invoice field declares one byte, but "9" ends the text without its line end, so reading
  // stops with the cut-short problem.
  ASSERT_TRUE(write_binary_file("ORDER9.JNL", "QUILLMART ORDER JOURNAL 1\ninvoice 1\n9"));
  // A lower-case name still counts as entry 7, but its text is the entry for invoice 5, so the
  // numbers disagree.
  ASSERT_TRUE(write_binary_file("order7.jnl", entry_text(entry_)));  // another order's text under this name
  LeftOrders left = finish();
  EXPECT_TRUE(left.orders.empty());
  // Entries are handled lowest first, so entry 7's problem comes before entry 9's.
  ASSERT_EQ(left.problems.size(), 2u);
  EXPECT_NE(left.problems[1].find("ORDER9.JNL cannot be read (a field is cut short or damaged)"), std::string::npos)
      << left.problems[1];
  EXPECT_TRUE(fs::exists("ORDER9.BAD"));
  EXPECT_TRUE(fs::exists("ORDER7.BAD"));
  EXPECT_TRUE(journal_entry_numbers().empty());
  EXPECT_EQ(left.highest_number, 9);
  // Both entries were set aside, and the counter now reads 10, past the highest number, 9.
  EXPECT_EQ(read_binary_file("INV/QMART.CNT").value_or(""), "10");
}

TEST_F(FinishOrders, AStoreWithoutEntriesIsLeftAsItIs) {
  LeftOrders left = finish_left_orders();
  EXPECT_TRUE(left.orders.empty() && left.problems.empty());
  EXPECT_EQ(left.highest_number, -1);
  // With no entries, finish_left_orders never takes the lock, so INV/QMART.LCK is not created.
  EXPECT_FALSE(fs::exists("INV/QMART.LCK"));
}

}  // namespace
