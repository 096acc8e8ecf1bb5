// The amounts of an order or a quote: merchandise subtotal, cost and weight
// totals, the price break, the state sales tax and the VTAX, GST and PST
// taxes, shipping by weight, handling, and the total.
//
// Each compute_ function recomputes what it names from the cart lines, the
// settings and the rule tables it is given, and updates an Amounts record.
// The document builder keeps one Amounts per call and asks for each amount as
// it meets the amount's token.  Money is a double; line amounts and the terms
// of the total are rounded to cents with round2(); taxes and charges stay
// unrounded until the total or their display rounds them.
#pragma once

#include <span>
#include <string>

#include "rules/rule_files.h"

// One used cart slot, with what the amounts need from its catalog record.
struct AmountItem {
  int quantity = 0;      // cart quantities are 16-bit: see amount_quantity_valid()
  double cost = 0;       // COST, the dealer price
  double markup = 0;     // MARKUP, a fraction of COST
  double weight = 0;     // WEIGHT, in pounds
  bool taxable = false;  // TAXABLE
  bool vtax = false;     // VTAX
  bool gst = false;      // GST
};

// The store's settings that the amounts use (from QMART.CNF; rates are
// fractions, 0.06 for 6 %).
struct AmountSettings {
  double sales_tax_rate = 0;
  std::string tax_state;  // "ALL" or a state code
  double vtax_rate = 0;
  double gst_rate = 0;
  double pst_rate = 0;
  bool pst_on_gst = false;  // the switch holds exactly "Y"
  double handling_rate = 0;
  bool handling_credit_card = false;
  bool handling_cod = false;
  bool handling_money_order = false;
  bool handling_check = false;
  bool ask_tax_exemption = false;
};

// What the order dialogue has settled so far.
struct OrderFacts {
  int order_method = kPayNone;     // the order in progress, 0 for none
  int intended_method = kPayNone;  // the method named for a quote
  int shipping_choice = 0;         // configured position 1 to 5; 0 = not chosen
  std::string tax_exempt_number;   // empty when none
  std::string customer_state;
};

struct Amounts {
  double subtotal = 0;          // merchandise at the regular price
  double cost_total = 0;        // sum of quantity x COST
  double weight_total = 0;      // pounds
  double merchandise_base = 0;  // used by handling, PST and the total
  double break_amount = 0;      // the price-break merchandise total
  double state_tax = 0;
  double vtax = 0;
  double gst = 0;
  double pst = 0;
  double pst_rate_in_force = 0;
  double shipping = 0;
  double handling = 0;
  double total = 0;
};

// The largest quantity a cart slot can hold (a 16-bit count).
inline constexpr int kMaxItemQuantity = 32767;

// True for a quantity a caller may order: 1 to kMaxItemQuantity.
bool amount_quantity_valid(long quantity);

// The price of `quantity` items: round2(quantity x (COST + COST x MARKUP)).
double line_amount(const AmountItem& item);

// Subtotal, cost total, weight total, VTAX, GST; merchandise base := subtotal.
// A cost, markup or weight that is not a finite number counts as 0.
void compute_totals(Amounts& amounts, std::span<const AmountItem> items, const AmountSettings& settings);

// State tax (on COST, for TAXABLE items, when the store taxes this caller's
// state) and the PST rate in force.  Both 0 for a tax-exempt caller.
void compute_state_tax(Amounts& amounts, std::span<const AmountItem> items, const AmountSettings& settings,
                       const OrderFacts& facts);

// PST := (merchandise base + GST) x the PST rate in force when pst_on_gst is
// on, else 0.  Needs compute_totals() and compute_state_tax() first.
void compute_pst(Amounts& amounts, const AmountSettings& settings);

enum class PriceBreakOutcome {
  shown,         // break amount and merchandise base hold the break price
  line_removed,  // no break applies: the template line holding it is dropped
  table_missing, // QMART.PNT could not be read: nothing changed
};

// The price break, after compute_totals().  `table` is null when QMART.PNT
// could not be read (the store then shows kPriceBreakFileMessage locally and
// the break amount keeps its last value).
PriceBreakOutcome compute_price_break(Amounts& amounts, const PriceBreakTable* table);

// Shipping for the chosen method, after compute_totals().  `table` is null
// when QMART.WGT could not be read (shipping 0; the store shows
// kWeightFileMessage locally).
void compute_shipping(Amounts& amounts, const ShippingTable* table, int shipping_choice);

// Handling, after compute_totals(): the fixed charge of the payment method in
// use when its QMART.STD slot is above 0, else handling_rate x merchandise
// base; 0 when that method's handling switch is off.
void compute_handling(Amounts& amounts, const HandlingCharges& charges, const AmountSettings& settings,
                      const OrderFacts& facts);

// Everything above in order, then the total: the sum of state tax, VTAX,
// GST, PST, shipping, handling and the merchandise base, each rounded to
// cents.  The price break plays no part in the total.
void compute_total(Amounts& amounts, std::span<const AmountItem> items, const AmountSettings& settings,
                   const OrderFacts& facts, const ShippingTable* shipping, const HandlingCharges& charges);
