// Documents built from one order: a preview built again is the same and
// changes nothing but the call's copies; a confirmed order is numbered,
// archived and taken from stock once, with the total it returns; the card
// number stays as typed; orders built in turn keep apart.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "call/store_state.h"
#include "call/text_routines.h"
#include "door/session.h"
#include "ordering/documents/documents.h"
#include "platform/binary_file.h"
#include "rules/handling.h"
#include "tables/catalog_layout.h"

namespace fs = std::filesystem;

namespace {

// One catalog record as make_catalog writes it. The shown prices are cost raised by markup: 8.00 ×
// 1.25 gives Widget 10.00, and 4.00 × 1.50 gives Gadget 6.00. Quantity is stock text,
// right-aligned in six characters, or "U" for unlimited.
struct Item {
  const char* name;
  double cost;
  double markup;
  const char* quantity;
  const char* stock_number;
};

// Widget: 10.00 each, ten in stock; Gadget: 6.00 each, unlimited.
const Item kItems[] = {{"Widget", 8.00, 0.25, "    10", "W-1"}, {"Gadget", 4.00, 0.50, "U", "G-2"}};

// The two orders fill these tokens differently, so a value left over from one order would show in
// the other's copy. Lines end in "\n" here but come back as "\r\n" in the copies.
constexpr const char* kDocument =
    "CARD @CARDNUMBER@|@CARDTYPE@|@TYPEORD@|@SHIPTYPE@\n"
    "@ITEMS@\n"
    "FOR @CCNAME@ @STATE@ CHECK @CKCHECKNO@ BANK @BANKNAME@\n"
    "TOTAL @TOTAL@\n"
    "INVOICE @INVNO@\n";
// No @TOTAL@ here: the total a build returns must not depend on the templates.
constexpr const char* kArchive = "ARCHIVE @INVNO@ @CARDNUMBER@\n@ITEMS@\n";

// A file that cannot be opened reads as an empty string, so two missing copies compare equal.
std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The search restarts one character after each hit, so overlapping matches are counted too.
size_t occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Records are appended before the index is built, so record 1 is Widget and record 2 is Gadget, as
// stock_of reads them. A failing ASSERT here only leaves this function.
void make_catalog() {
  ASSERT_EQ(table_create("QMART", kCatalogFieldCount, kCatalogFields), 0);
  int table = table_open("QMART");
  ASSERT_GE(table, 0);
  for (const Item& item : kItems) {
    CatalogRecord record{};
    std::snprintf(record.category, sizeof record.category, "%s", "TOOLS");
    std::snprintf(record.nomencla, sizeof record.nomencla, "%s", item.name);
    record.cost = item.cost;
    record.markup = item.markup;
    std::snprintf(record.quantity, sizeof record.quantity, "%s", item.quantity);
    std::snprintf(record.stockno, sizeof record.stockno, "%s", item.stock_number);
    long r = record_append(table);
    ASSERT_GT(r, 0);
    ASSERT_EQ(record_write(table, r, &record), 0);
  }
  table_close(table);
  ASSERT_EQ(index_create("QMART", kCatalogKeyLength, 'C', 1, kCatalogKeyExpression), 0);
}

std::string stock_of(long record) {
  int table = table_open("QMART");
  CatalogRecord item{};
  EXPECT_EQ(record_read(table, record, &item), 0);
  table_close(table);
  return item.quantity;
}

class DocumentsBuild : public ::testing::Test {
 protected:
  // Each test works in its own temporary directory, made the working directory, so the relative
  // INV paths, the counter and PURCHASE.<node> land there and go in TearDown. The session is saved
  // because the door fields set below are global.
  void SetUp() override {
    char pattern[] = "/tmp/documents-build-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    old_cwd_ = fs::current_path();
    fs::current_path(dir_);
    fs::create_directories("INV");
    make_catalog();
    std::ofstream("INV/DOC.TPL", std::ios::binary) << kDocument;
    std::ofstream("INV/ARC.TPL", std::ios::binary) << kArchive;

    store_config = QmartConfig{};
    store_config.document_template = "INV\\DOC.TPL";
    store_config.archive_template = "INV\\ARC.TPL";
    store_config.ship_method_1 = "Ground";
    // COD handling is switched on at 3.50, the difference between the 26.00 card total and the
    // 29.50 COD total.
    store_config.handling_cod = true;
    currency_symbol = "$";
    HandlingCharges charges;
    charges.cod = 3.50;
    std::string error;
    ASSERT_TRUE(write_handling_file(kHandlingFile, charges, error)) << error;

    saved_session_ = door_session;
    set_text(door_session.door_node, "1");
    set_text(door_session.door_user_name, "JOHN DOE");
    set_text(door_session.door_date, "10/05/26");
    set_text(door_session.door_time, "12:00:00");
    door_session.door_remote_off = true;  // no caller on the line
  }

  void TearDown() override {
    door_session = saved_session_;
    fs::current_path(old_cwd_);
    fs::remove_all(dir_);
  }

  // A credit-card order for two Widgets (gift wrapped) and a Gadget: 26.00.
  static Order card_order() {
    // 26.00 is two Widgets at 10.00 plus one Gadget at 6.00. card_entry keeps the blanks as typed,
    // while card_number holds the bare digits the documents print.
    Order order;
    order.payment_choice = order.order_method = kPayCreditCard;
    order.shipping_choice = 1;
    order.shipping_name = "Ground";
    order.card.card_entry = "4111 1111 1111 1111";
    order.card.card_number = "4111111111111111";
    order.card.card_type = 4;
    order.card.card_type_name = "Visa";
    order.card.card_expiry = "1229";
    set_customer_field(order.customer, CustomerField::name, "John Doe");
    set_customer_field(order.customer, CustomerField::state, "NY");
    order.lines = {{1, 2, "gift wrap"}, {2, 1, ""}};
    return order;
  }

  // The same goods, cash on delivery (3.50 handling), paid by check 1234.
  static Order cod_order() {
    Order order = card_order();
    order.payment_choice = order.order_method = kPayCod;
    order.card = CardFields{};
    set_field(order.check.ck_number, "1234");
    order.bank.bank_name = "First Bank";
    return order;
  }

  // The quote, invoice copy and temporary invoice of node "1"; a missing one reads as empty.
  static std::vector<std::string> call_copies() {
    return {file_text("INV/QTE_1.TXT"), file_text("INV/INV_1.TXT"), file_text("INV/INV_1.TMP")};
  }

  std::string dir_;
  fs::path old_cwd_;
  DoorSession saved_session_;
};

TEST_F(DocumentsBuild, PreviewBuiltTwiceIsTheSameAndTouchesNothingElse) {
  Order order = card_order();
  DocumentsBuilt first = build_documents(order, DocumentPass::preview);
  std::vector<std::string> copies = call_copies();
  DocumentsBuilt second = build_documents(order, DocumentPass::preview);

  // The second build writes the same bytes as the first, so nothing a preview does feeds into the
  // next one.
  EXPECT_EQ(call_copies(), copies);
  for (const DocumentsBuilt& built : {first, second}) {
    EXPECT_FALSE(built.recorded);
    EXPECT_EQ(built.invoice_number, 1) << "no counter yet: the preview shows 1";
  }
  const std::string& receipt = copies[1];
  // @TYPEORD@ is padded to 16 characters, and the card number prints undashed before confirmation.
  EXPECT_NE(receipt.find("CARD 4111111111111111|Visa|Credit Card     |Ground\r\n"), std::string::npos) << receipt;
  EXPECT_EQ(occurrences(receipt, "Widget"), 1u);
  // The amount fills 15 characters, right-aligned: eight blanks, then "$ 26.00".
  EXPECT_NE(receipt.find("TOTAL         $ 26.00\r\n"), std::string::npos) << receipt;
  EXPECT_NE(receipt.find("INVOICE 00001\r\n"), std::string::npos) << receipt;

  // A preview takes no invoice number, writes no archive or purchase note, and lowers no stock.
  EXPECT_FALSE(fs::exists("INV/QMART.CNT"));
  EXPECT_FALSE(fs::exists("INV/1.INV"));
  EXPECT_FALSE(fs::exists("PURCHASE.1"));
  EXPECT_EQ(stock_of(1), "    10");
  EXPECT_EQ(order.card.card_number, "4111111111111111");
  EXPECT_FALSE(order.card.printed_dashed);
}

TEST_F(DocumentsBuild, ConfirmedOrderIsRecordedOnceWithItsTotal) {
  Order order = card_order();
  // A preview comes first, as in a call, showing it does not use up number 1.
  build_documents(order, DocumentPass::preview);
  DocumentsBuilt built = build_documents(order, DocumentPass::confirmed);

  EXPECT_TRUE(built.recorded);
  EXPECT_EQ(built.invoice_number, 1);
  EXPECT_DOUBLE_EQ(built.total, 26.00);
  // The counter holds the next number as bare text: 1 was taken, so it now holds "2".
  EXPECT_EQ(file_text("INV/QMART.CNT"), "2");
  // Two Widgets ordered from "    10" leave "     8", right-aligned in six characters.
  EXPECT_EQ(stock_of(1), "     8");
  EXPECT_EQ(stock_of(2), "U     ") << "an unlimited item is left alone";
  EXPECT_TRUE(fs::exists("PURCHASE.1"));
  std::string archive = file_text("INV/1.INV");
  // The archive prints the card number in groups of four, exactly once.
  EXPECT_EQ(occurrences(archive, "ARCHIVE 00001 4111-1111-1111-1111\r\n"), 1u) << archive;
  EXPECT_NE(call_copies()[1].find("CARD 4111-1111-1111-1111|"), std::string::npos);
  EXPECT_EQ(order.card.card_number, "4111111111111111") << "the number typed stays as it was";

  // The call's later documents print the number as the confirmed order did,
  // and building them takes nothing more.
  build_documents(order, DocumentPass::preview);
  EXPECT_NE(call_copies()[0].find("CARD 4111-1111-1111-1111|"), std::string::npos);
  EXPECT_EQ(file_text("INV/1.INV"), archive);
  EXPECT_EQ(file_text("INV/QMART.CNT"), "2");
  EXPECT_EQ(stock_of(1), "     8");
}

TEST_F(DocumentsBuild, OrderThatCannotBeNumberedRecordsNothing) {
  // Text with no number is a damaged counter, so no number can be taken.
  std::ofstream("INV/QMART.CNT", std::ios::binary) << "garbage";
  door_session.door_exiting = true;  // nobody to pause for
  Order order = cod_order();
  Order before = order;
  DocumentsBuilt built = build_documents(order, DocumentPass::confirmed);

  // Without a number the build stops before any copy is written. The total is 0, and stock and
  // counter are untouched.
  EXPECT_FALSE(built.recorded);
  EXPECT_EQ(built.total, 0);
  EXPECT_EQ(file_text("INV/QMART.CNT"), "garbage");
  EXPECT_EQ(stock_of(1), "    10");
  for (const char* name : {"INV/1.INV", "PURCHASE.1", "INV/INV_1.TXT", "INV/QTE_1.TXT"})
    EXPECT_FALSE(fs::exists(name)) << name;
  EXPECT_EQ(order.order_method, before.order_method) << "the caller decides what happens to the order";
}

// Nothing of one order lingers outside it: a check order's documents after a
// card order's are what they are on their own, and the card order's again
// what they were.
TEST_F(DocumentsBuild, OrdersBuiltInTurnKeepApart) {
  Order card = card_order();
  Order cod = cod_order();
  // The COD order is built first, before any card order, so its copies cannot hold card values.
  // Building both again in turn must give the same bytes.
  build_documents(cod, DocumentPass::preview);
  std::vector<std::string> cod_alone = call_copies();
  build_documents(card, DocumentPass::preview);
  std::vector<std::string> card_alone = call_copies();

  build_documents(cod, DocumentPass::preview);
  EXPECT_EQ(call_copies(), cod_alone);
  build_documents(card, DocumentPass::preview);
  EXPECT_EQ(call_copies(), card_alone);

  // For COD the card tokens are empty, and "Cash On Delivery" fills all 16 characters of
  // @TYPEORD@.
  EXPECT_NE(cod_alone[1].find("CARD ||Cash On Delivery|Ground\r\n"), std::string::npos) << cod_alone[1];
  EXPECT_NE(cod_alone[1].find("CHECK 1234 BANK First Bank\r\n"), std::string::npos) << cod_alone[1];
  // 29.50 is the 26.00 of goods plus the 3.50 COD handling charge.
  EXPECT_NE(cod_alone[1].find("TOTAL         $ 29.50\r\n"), std::string::npos) << cod_alone[1];
  // The card order's check and bank tokens are empty: nothing of the COD check remains.
  EXPECT_NE(card_alone[1].find("CHECK  BANK \r\n"), std::string::npos) << card_alone[1];
}

}  // namespace
