// The order in progress: one plain value holding everything the dialogues
// settle and the amounts, the documents and the checks table read.  The
// program keeps one for the whole call and hands it by reference to the
// dialogues, which hand it on; nothing of it lives anywhere else.  It holds
// no pointers, so it can be copied and written out as it stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ordering/order/bank_data.h"
#include "ordering/order/card_fields.h"
#include "ordering/order/check_record.h"
#include "ordering/order/customer_record.h"
#include "ordering/order/order_cart.h"
#include "rules/amounts.h"
#include "rules/rule_files.h"

inline constexpr size_t kShippingNameLimit = 34;
inline constexpr size_t kTaxExemptLimit = 29;

struct Order {
  int16_t payment_choice = kPayNone;   // picked in the payment menu of this dialogue
  int16_t order_method = kPayNone;     // the order in progress; 0 after a cancel
  int16_t intended_method = kPayNone;  // named in the quote dialogue
  int16_t shipping_choice = 0;         // configured position 1 to 5; 0 = none chosen
  std::string shipping_name;
  std::string tax_exempt_number;

  CardFields card;
  CheckRecord check{};         // the check typed for a check order; completed when recorded
  bool company_check = false;  // a company check, not a personal one
  BankData bank;               // the bank the check is drawn on, when the store asks
  CustomerRecord customer;     // the caller's record, found at start-up and completed by the form

  // The cart's used slots as the order last took them (before each build).
  std::vector<OrderLine> lines;
  // The amounts as the documents last worked them out: a price break that
  // cannot be worked out shows the last one.
  Amounts amounts;
};
