// Amounts asked for by template tokens, reading the rule files from a store
// directory as the document builder does.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "rules/amounts_request.h"
#include "rules/breaks.h"
#include "rules/handling.h"
#include "rules/weight.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a fresh, empty temporary store directory and one taxable GST item with COST 2 x
// 100.00 = 200.00. Tax state ALL taxes any customer, and the order is COD with shipping method 2.
class AmountsRequest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qm_amounts_XXXXXX";
    // mkdtemp fills in the X's in place, so pattern then holds the path of the created directory.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    items_ = {AmountItem{2, 100.00, 0.20, 5.0, true, false, true}};  // 240.00, 10 lb
    // The last test changes items_ after this point and expects the change to count, so the
    // request must see items_ through this field.
    inputs_.items = items_;
    inputs_.store_dir = dir_.string();
    inputs_.settings.sales_tax_rate = 0.05;
    inputs_.settings.tax_state = "ALL";
    inputs_.settings.gst_rate = 0.07;
    inputs_.settings.handling_cod = true;
    inputs_.settings.handling_rate = 0.01;
    inputs_.facts.order_method = kPayCod;
    inputs_.facts.shipping_choice = 2;
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
  std::vector<AmountItem> items_;
  AmountInputs inputs_;
  Amounts amounts_;
};

// A missing QMART.WGT gives 0 and one message, but only when a method is chosen. A missing
// QMART.PNT keeps the line and answers with whatever break amount the Amounts already held.
TEST_F(AmountsRequest, MissingFilesAreReportedLocallyAndCountAsNothing) {
  AmountAnswer shipping = request_amount(AmountToken::shipping, amounts_, inputs_);
  EXPECT_EQ(shipping.value, 0);
  ASSERT_EQ(shipping.local_messages.size(), 1u);
  EXPECT_EQ(shipping.local_messages[0], "Cannot open the QMART.WGT file");

  inputs_.facts.shipping_choice = 0;  // nothing chosen: the file is not needed
  EXPECT_TRUE(request_amount(AmountToken::shipping, amounts_, inputs_).local_messages.empty());

  amounts_.break_amount = 12.34;
  AmountAnswer price_break = request_amount(AmountToken::price_break, amounts_, inputs_);
  ASSERT_EQ(price_break.local_messages.size(), 1u);
  EXPECT_EQ(price_break.local_messages[0], "Cannot open QMART.PNT file");
  EXPECT_FALSE(price_break.remove_line);
  EXPECT_EQ(price_break.value, 12.34);  // the last break amount

  // QMART.STD is made with zero charges, so the rate applies.
  AmountAnswer handling = request_amount(AmountToken::handling, amounts_, inputs_);
  EXPECT_TRUE(handling.local_messages.empty());
  EXPECT_DOUBLE_EQ(handling.value, 2.40);
  EXPECT_TRUE(fs::exists(dir_ / "QMART.STD"));
}

// A directory in place of QMART.STD can be neither read nor created. The answer asks for a pause
// after its message and still falls back on the rate: 0.01 x 240.00 = 2.40.
TEST_F(AmountsRequest, UnreadableHandlingFileAsksForAPause) {
  fs::create_directory(dir_ / "QMART.STD");
  AmountAnswer handling = request_amount(AmountToken::handling, amounts_, inputs_);
  ASSERT_EQ(handling.local_messages.size(), 1u);
  EXPECT_EQ(handling.local_messages[0], "Can not open QMART.STD!");
  EXPECT_TRUE(handling.pause_after_messages);
  EXPECT_DOUBLE_EQ(handling.value, 2.40);
}

// The files are written under differently cased names, so the request must find them whatever the
// case. The break reaches 150 with cost 200, and shipping uses rules[1] for choice 2 with 2 lb
// over the 8 included. Handling uses the 3.50 fixed COD charge. VTAX and PST are 0 because the
// item has no VTAX flag and pst_on_gst is off, and the total leaves out the break.
TEST_F(AmountsRequest, EveryTokenFromTheStoresFiles) {
  std::string error;
  HandlingCharges charges;
  charges.cod = 3.50;
  ShippingTable shipping;
  shipping.rules[1] = {4.00, 8, 0.10, false};
  PriceBreakTable breaks;
  breaks.breaks[0] = {150, 0.10};
  ASSERT_TRUE(write_handling_file((dir_ / "QMART.STD").string(), charges, error)) << error;
  ASSERT_TRUE(write_weight_file((dir_ / "qmart.wgt").string(), shipping, error)) << error;
  ASSERT_TRUE(write_price_break_file((dir_ / "Qmart.Pnt").string(), breaks, error)) << error;

  struct Case {
    AmountToken token;
    double value;
    bool remove_line;
  } cases[] = {
      {AmountToken::sub_total, 240.00, false},
      {AmountToken::price_break, 220.00, false},  // 200 + 0.10 x 200
      {AmountToken::tax, 10.00, false},           // 5 % of COST 200
      {AmountToken::vtax, 0, false},
      {AmountToken::gst, 16.80, false},
      {AmountToken::pst, 0, false},
      {AmountToken::shipping, 7.20, false},  // 4 + 2 lb x 16 x 0.10
      {AmountToken::handling, 3.50, false},
      {AmountToken::total, 240.00 + 10.00 + 16.80 + 7.20 + 3.50, false},
  };
  for (const Case& c : cases) {
    AmountAnswer answer = request_amount(c.token, amounts_, inputs_);
    EXPECT_NEAR(answer.value, c.value, 1e-9) << static_cast<int>(c.token);
    EXPECT_EQ(answer.remove_line, c.remove_line) << static_cast<int>(c.token);
    EXPECT_TRUE(answer.local_messages.empty()) << static_cast<int>(c.token);
  }

  // Below the first threshold the @BREAK@ line goes away.
  items_[0].quantity = 1;
  // Quantity 1 gives COST 100.00, under the 150 threshold, so the line is removed and
  // merchandise_base falls back to the new subtotal.
  AmountAnswer none = request_amount(AmountToken::price_break, amounts_, inputs_);
  EXPECT_TRUE(none.remove_line);
  EXPECT_DOUBLE_EQ(amounts_.merchandise_base, 120.00);
}

}  // namespace
