// The order amounts: line amounts and subtotal, the state tax on COST, VTAX,
// GST and PST, shipping by weight, handling, the price break and the total.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "rules/amounts.h"
#include "rules/amounts_config.h"
#include "rules/amounts_round.h"

namespace {

// Fields go in AmountItem order: quantity, cost, markup, weight, then the taxable, VTAX and GST
// flags. When they are left out, weight is 0 and every flag is false, so item(1, 50.00, 0.0) is an
// untaxed line with no weight.
AmountItem item(int quantity, double cost, double markup, double weight = 0, bool taxable = false,
                bool vtax = false, bool gst = false) {
  return AmountItem{quantity, cost, markup, weight, taxable, vtax, gst};
}

// The expected value is the double nearest the input printed with two decimals, so the spacing of
// doubles matters. Near 1e15 doubles step by 0.125, so 1e15 + 0.3 can only come back as 1e15 +
// 0.25, and 1e300 has no cents to lose. NaN and infinity pass through.
TEST(AmountsRound2, RoundsAsTwoDecimalPrintingDoes) {
  struct Case {
    double in, out;
  } cases[] = {
      {23.099999999999998, 23.10}, {1.005, 1.00} /* 1.00499999... in binary */, {2.675, 2.67},
      {0.125, 0.12} /* an exact tie goes to even */, {0.375, 0.38}, {-0.5, -0.5},   {-1.234, -1.23},
      {1e15 + 0.3, 1e15 + 0.25},   {1e300, 1e300},
  };
  // The input is streamed into the failure message so that a failing case names itself.
  for (const Case& c : cases) EXPECT_EQ(round2(c.in), c.out) << c.in;
  EXPECT_TRUE(std::isnan(round2(NAN)));
  EXPECT_TRUE(std::isinf(round2(INFINITY)));
}

// Each line amount is rounded to cents before that line's taxes are taken. GST is on the rounded
// 1.00, giving 1.00 x 0.07 = 0.07, and VTAX comes only from the first line, 23.10 x 0.10 = 2.31.
TEST(AmountsTotals, SumRoundedLineAmountsAndTheirTaxes) {
  AmountSettings settings;
  settings.vtax_rate = 0.10;
  settings.gst_rate = 0.07;
  std::vector<AmountItem> items = {
      item(2, 10.00, 0.155, 1.5, false, true, false),  // 2 x 11.55 = 23.10
      item(3, 0.333, 0.0, 2.0, false, false, true),    // 0.999 -> 1.00
  };
  Amounts a;
  compute_totals(a, items, settings);
  EXPECT_DOUBLE_EQ(a.subtotal, 24.10);
  EXPECT_DOUBLE_EQ(a.merchandise_base, 24.10);
  // The cost total keeps full precision: 2 x 10.00 + 3 x 0.333 = 20.999, not 21.00. The weight
  // total is 2 x 1.5 + 3 x 2.0 = 9.0.
  EXPECT_DOUBLE_EQ(a.cost_total, 20.999);
  EXPECT_DOUBLE_EQ(a.weight_total, 9.0);
  EXPECT_DOUBLE_EQ(a.vtax, 2.31);
  EXPECT_DOUBLE_EQ(a.gst, 0.07);
}

// A NaN cost or markup and an infinite weight are taken as 0. The first item therefore adds
// nothing to the subtotal, cost or weight, and the second is priced at COST 5.00 with no markup.
TEST(AmountsTotals, NonsenseCatalogValuesCountAsZero) {
  std::vector<AmountItem> items = {item(1, NAN, 0.2, INFINITY), item(1, 5.0, NAN, 1.0)};
  Amounts a;
  compute_totals(a, items, AmountSettings{});
  EXPECT_DOUBLE_EQ(a.subtotal, 5.0);
  EXPECT_DOUBLE_EQ(a.cost_total, 5.0);
  EXPECT_DOUBLE_EQ(a.weight_total, 1.0);
}

// Valid quantities run from 1 to 32767, the positive signed 16-bit range. The last check prices
// the largest of them: 32767 x 999.99 = 32766672.33.
TEST(AmountsQuantities, OnlySixteenBitCountsFromOne) {
  EXPECT_FALSE(amount_quantity_valid(0));
  EXPECT_FALSE(amount_quantity_valid(-1));
  EXPECT_TRUE(amount_quantity_valid(1));
  EXPECT_TRUE(amount_quantity_valid(32767));
  EXPECT_FALSE(amount_quantity_valid(32768));
  EXPECT_FALSE(amount_quantity_valid(100000));
  // The largest quantity is priced without overflow.
  EXPECT_DOUBLE_EQ(line_amount(item(32767, 999.99, 0.0)), 32766672.33);
}

// One row of the tax table: the settings and order facts that vary, then the four amounts expected
// after compute_totals, compute_state_tax and compute_pst.
struct TaxCase {
  const char* what;
  std::string tax_state;
  std::string customer_state;
  bool ask_exemption;
  std::string exempt_number;
  bool pst_on_gst;
  double state_tax, vtax, gst, pst;
};

// State tax is 5 % of the taxable item's COST, 100.00 x 0.05 = 5.00. VTAX at 1 % and GST at 7 % of
// its 120.00 line give 1.20 and 8.40 whatever the state or exemption. PST applies only with
// pst_on_gst and is 8 % of the 170.00 subtotal plus GST, (170.00 + 8.40) x 0.08 = 14.272, left
// unrounded here. An exemption needs both the prompt and a number, and it lifts state tax and PST
// only.
TEST(AmountsTaxes, Table) {
  // One taxable item of COST 100.00 at MARKUP 0.20 (line 120.00) carrying
  // VTAX and GST, and one untaxed item of COST 50.00 at no markup.
  std::vector<AmountItem> items = {item(1, 100.00, 0.20, 0, true, true, true), item(1, 50.00, 0.0)};
  AmountSettings settings;
  settings.sales_tax_rate = 0.05;
  settings.vtax_rate = 0.01;
  settings.gst_rate = 0.07;
  settings.pst_rate = 0.08;
  const TaxCase cases[] = {
      {"state tax is on COST, not the line", "VA", "VA", false, "", false, 5.00, 1.20, 8.40, 0},
      {"state matched in any case", "VA", "va", false, "", false, 5.00, 1.20, 8.40, 0},
      {"first two letters decide", "VA", "Vax", false, "", false, 5.00, 1.20, 8.40, 0},
      {"another state pays none", "VA", "NC", false, "", false, 0, 1.20, 8.40, 0},
      {"ALL taxes everyone", "ALL", "NC", false, "", false, 5.00, 1.20, 8.40, 0},
      {"all in lower case too", "all", "TX", false, "", false, 5.00, 1.20, 8.40, 0},
      {"AL is a state, not ALL", "AL", "TX", false, "", false, 0, 1.20, 8.40, 0},
      {"PST on subtotal plus GST", "VA", "NC", false, "", true, 0, 1.20, 8.40, (170.00 + 8.40) * 0.08},
      {"PST off: none at all", "VA", "VA", false, "", false, 5.00, 1.20, 8.40, 0},
      {"exempt: no state tax, no PST", "VA", "VA", true, "EX-123", true, 0, 1.20, 8.40, 0},
      {"exemption number without the prompt", "VA", "VA", false, "EX-123", true, 5.00, 1.20, 8.40,
       (170.00 + 8.40) * 0.08},
      {"prompt on, no number", "VA", "VA", true, "", true, 5.00, 1.20, 8.40, (170.00 + 8.40) * 0.08},
  };
  // The rates stay as set above. Each case resets only the fields it varies, and a fresh Amounts
  // keeps one case's results out of the next.
  for (const TaxCase& c : cases) {
    settings.tax_state = c.tax_state;
    settings.ask_tax_exemption = c.ask_exemption;
    settings.pst_on_gst = c.pst_on_gst;
    OrderFacts facts;
    facts.customer_state = c.customer_state;
    facts.tax_exempt_number = c.exempt_number;
    Amounts a;
    compute_totals(a, items, settings);
    // compute_pst is given only the Amounts and settings, so it must run after compute_totals has
    // filled in the subtotal and GST it works from.
    compute_state_tax(a, items, settings, facts);
    compute_pst(a, settings);
    EXPECT_NEAR(a.state_tax, c.state_tax, 1e-9) << c.what;
    EXPECT_NEAR(a.vtax, c.vtax, 1e-9) << c.what;
    EXPECT_NEAR(a.gst, c.gst, 1e-9) << c.what;
    EXPECT_NEAR(a.pst, c.pst, 1e-9) << c.what;
  }
}

struct ShippingCase {
  const char* what;
  ShippingRule rule;
  double weight;
  int choice;
  double shipping;
};

// Rules are {base, included_pounds, per_ounce, flat}, and the choice counts from 1. Each ounce
// over the included weight is charged: 12.5 lb is 2.5 lb over 10, which is 40 oz x 0.05 = 2.00,
// plus the 5.00 base, giving 7.00. No weight means no charge unless the rule is flat, and choices
// 0 and 6 fall outside the five methods.
TEST(AmountsShipping, Table) {
  const ShippingCase cases[] = {
      {"above the included weight, by the ounce", {5.00, 10, 0.05, false}, 12.5, 2, 7.00},
      {"within the included weight", {5.00, 20, 0.05, false}, 12.5, 2, 5.00},
      {"exactly the included weight", {5.00, 10, 0.05, false}, 10.0, 2, 5.00},
      {"nothing to weigh, nothing to pay", {5.00, 10, 0.05, false}, 0, 2, 0},
      {"flat charge whatever the weight", {9.50, 0, 0.10, true}, 40.0, 2, 9.50},
      {"flat charge even with no weight", {9.50, 0, 0.10, true}, 0, 2, 9.50},
      {"no method chosen", {5.00, 10, 0.05, false}, 12.5, 0, 0},
      {"no such method", {5.00, 10, 0.05, false}, 12.5, 6, 0},
  };
  for (const ShippingCase& c : cases) {
    ShippingTable table;
    table.rules[1] = c.rule;  // the method in position 2
    Amounts a;
    a.weight_total = c.weight;
    // Starting at 99 shows that compute_shipping overwrites the field, even when the answer is 0.
    a.shipping = 99;
    compute_shipping(a, &table, c.choice);
    EXPECT_NEAR(a.shipping, c.shipping, 1e-9) << c.what;
  }
  Amounts a;
  a.weight_total = 12.5;
  a.shipping = 99;
  // With no table at all, the charge is 0 rather than the earlier value.
  compute_shipping(a, nullptr, 1);
  EXPECT_EQ(a.shipping, 0) << "QMART.WGT unreadable";
}

struct HandlingCase {
  const char* what;
  int order_method;
  int intended_method;
  bool handling_cod;
  bool handling_credit_card;
  double cod_charge;
  double handling;
};

// Handling follows the order method, or the intended method when the order has none, and that
// method's switch must be on. A nonzero fixed charge is then used; otherwise the charge is
// handling_rate x merchandise_base = 0.02 x 200.00 = 4.00. Only the COD fixed charge is set here,
// so a credit card order with its switch on pays the 4.00 from the rate.
TEST(AmountsHandling, Table) {
  AmountSettings settings;
  settings.handling_rate = 0.02;
  const HandlingCase cases[] = {
      {"fixed COD charge", kPayCod, kPayNone, true, false, 3.50, 3.50},
      {"no fixed charge: rate x base", kPayCod, kPayNone, true, false, 0.00, 4.00},
      {"switch off: none", kPayCod, kPayNone, false, false, 3.50, 0},
      {"quote: the intended method", kPayNone, kPayCod, true, false, 3.50, 3.50},
      {"order method wins over the intended one", kPayCreditCard, kPayCod, true, true, 3.50, 4.00},
      {"card order not charged for an earlier COD quote", kPayCreditCard, kPayCod, true, false, 3.50, 0},
      {"no method at all", kPayNone, kPayNone, true, true, 3.50, 0},
  };
  for (const HandlingCase& c : cases) {
    settings.handling_cod = c.handling_cod;
    settings.handling_credit_card = c.handling_credit_card;
    HandlingCharges charges;
    charges.cod = c.cod_charge;
    OrderFacts facts;
    facts.order_method = c.order_method;
    facts.intended_method = c.intended_method;
    Amounts a;
    a.merchandise_base = 200.00;
    compute_handling(a, charges, settings, facts);
    EXPECT_NEAR(a.handling, c.handling, 1e-9) << c.what;
  }
}

// The largest threshold the cost total reaches sets the markup. Cost 700 reaches 500, giving 700 x
// 1.05 = 735. Cost 2000 passes the zero entries 3 and 4 to reach 1000, giving 2040. The break is
// shown only when it comes below the subtotal: cost 100 gives 110, which is under 120 but not
// under 105. When the line is removed, merchandise_base is the subtotal.
TEST(AmountsPriceBreak, LargestThresholdReachedGivesTheBreak) {
  PriceBreakTable table;
  table.breaks[0] = {100, 0.10};
  table.breaks[1] = {500, 0.05};
  table.breaks[4] = {1000, 0.02};
  struct Case {
    double cost_total, subtotal;
    PriceBreakOutcome outcome;
    double base;
  } cases[] = {
      {50, 60, PriceBreakOutcome::line_removed, 60},     // below T1
      {100, 120, PriceBreakOutcome::shown, 110},         // T1 reached
      {700, 840, PriceBreakOutcome::shown, 735},         // T2
      {2000, 2400, PriceBreakOutcome::shown, 2040},      // T5, skipping empty breaks
      {100, 105, PriceBreakOutcome::line_removed, 105},  // no cheaper than the subtotal
  };
  for (const Case& c : cases) {
    Amounts a;
    a.cost_total = c.cost_total;
    a.subtotal = c.subtotal;
    // -1 marks a break amount that the call must leave alone when the line is removed.
    a.break_amount = -1;
    EXPECT_EQ(compute_price_break(a, &table), c.outcome) << c.cost_total;
    EXPECT_NEAR(a.merchandise_base, c.base, 1e-9) << c.cost_total;
    if (c.outcome == PriceBreakOutcome::shown) EXPECT_NEAR(a.break_amount, c.base, 1e-9);
    else EXPECT_EQ(a.break_amount, -1) << "an earlier break amount is kept";
  }
  Amounts a;
  a.subtotal = a.merchandise_base = 120;
  a.break_amount = 7;
  // A missing table changes nothing in the Amounts.
  EXPECT_EQ(compute_price_break(a, nullptr), PriceBreakOutcome::table_missing);
  EXPECT_EQ(a.break_amount, 7);
  EXPECT_EQ(a.merchandise_base, 120);
}

// The settings come from the store configuration through amount_settings_from, so this checks that
// mapping as well as every term. The customer's Va matches VA, the two taxable units weigh 2 x
// 6.25 = 12.5 lb, and shipping choice 1 is rules[0].
TEST(AmountsTotal, AddsEveryTermRoundedToCents) {
  QmartConfig config;
  config.sales_tax_rate = 0.045;
  config.tax_state = "VA";
  config.vtax_rate = 0.0125;
  config.gst_rate = 0.07;
  config.pst_rate = 0.08;
  config.pst_on_gst = true;
  config.handling_rate = 0.015;
  config.handling_cod = true;
  AmountSettings settings = amount_settings_from(config);

  std::vector<AmountItem> items = {
      item(2, 10.00, 0.155, 6.25, true, true, true),  // 23.10
      item(1, 33.33, 0.333, 0.0, false, false, true),  // 44.429... -> 44.43
  };
  ShippingTable shipping;
  shipping.rules[0] = {5.00, 10, 0.05, false};
  HandlingCharges charges;  // no fixed charge: 1.5 % of the merchandise
  OrderFacts facts;
  facts.order_method = kPayCod;
  facts.shipping_choice = 1;
  facts.customer_state = "Va";

  Amounts a;
  a.break_amount = 1;  // the break plays no part
  compute_total(a, items, settings, facts, &shipping, charges);
  // subtotal 67.53; state tax 2 x 10 x 0.045 = 0.90; VTAX 23.10 x 0.0125 =
  // 0.28875 -> 0.29; GST 67.53 x 0.07 = 4.7271 -> 4.73; PST (67.53 +
  // 4.7271) x 0.08 = 5.780568 -> 5.78; shipping 12.5 lb: 5 + 2.5 x 16 x 0.05
  // = 7.00; handling 67.53 x 0.015 = 1.01295 -> 1.01.
  EXPECT_DOUBLE_EQ(a.subtotal, 67.53);
  // The expected total is the sum of the cent-rounded terms, 87.24.
  EXPECT_NEAR(a.total, 67.53 + 0.90 + 0.29 + 4.73 + 5.78 + 7.00 + 1.01, 1e-9);
  // compute_total leaves break_amount as it was given.
  EXPECT_EQ(a.break_amount, 1);
}

}  // namespace
