// The three rule files the store operator prepares for the order amounts:
// QMART.STD (fixed handling charges), QMART.WGT (shipping by weight) and
// QMART.PNT (price breaks).  These are the values the store works with; the
// readers and writers of each file are in rule_files_<file>.h, the readable
// text forms for the operator tool in rule_files_text_form.h.
#pragma once

#include <array>
#include <string_view>

// Payment methods, as the order dialogue numbers them.
enum PaymentMethodCode : int {
  kPayNone = 0,
  kPayCreditCard = 1,
  kPayCod = 2,
  kPayMoneyOrder = 3,
  kPayCheck = 4,
};

// QMART.STD: a fixed handling charge per payment method.  A charge of 0 (or
// less) means the handling rate applies instead.
struct HandlingCharges {
  double cod = 0;
  double money_order = 0;
  double credit_card = 0;
  double check = 0;
};

// The charge for a payment method (1 to 4); 0 for any other method.
double handling_charge_for(const HandlingCharges& charges, int method);

// QMART.WGT: the charge of one shipping method.
struct ShippingRule {
  double base = 0;          // for the first `included_pounds`
  int included_pounds = 0;  // whole pounds
  double per_ounce = 0;     // for each ounce above them
  bool flat = false;        // the base charge whatever the weight
};

inline constexpr int kShippingMethods = 5;

// Rule k - 1 belongs to the shipping method in configured position k.
struct ShippingTable {
  std::array<ShippingRule, kShippingMethods> rules{};
};

// QMART.PNT: a price break applies from a cost total of `threshold` on.
struct PriceBreak {
  double threshold = 0;
  double markup = 0;  // a fraction of the cost total
};

inline constexpr int kPriceBreaks = 10;

struct PriceBreakTable {
  std::array<PriceBreak, kPriceBreaks> breaks{};
};

// File names in the store's directory.
inline constexpr std::string_view kHandlingFile = "QMART.STD";
inline constexpr std::string_view kWeightFile = "QMART.WGT";
inline constexpr std::string_view kPriceBreakFile = "QMART.PNT";

// What the store says on the local console when one cannot be read.
inline constexpr std::string_view kHandlingFileMessage = "Can not open QMART.STD!";
inline constexpr std::string_view kWeightFileMessage = "Cannot open the QMART.WGT file";
inline constexpr std::string_view kPriceBreakFileMessage = "Cannot open QMART.PNT file";
