// The state of the order or quote in progress.  It lives for the whole call,
// is never written to disk itself, and is read by the amounts and the
// documents.
#pragma once

#include <cstdint>
#include <string>

#include "ordering/payment/card_check.h"
#include "rules/rule_files.h"

inline constexpr size_t kShippingNameLimit = 34;
inline constexpr size_t kTaxExemptLimit = 29;

struct OrderState {
  int16_t payment_choice = kPayNone;   // picked in the payment menu of this dialogue
  int16_t order_method = kPayNone;     // the order in progress; 0 after a cancel
  int16_t intended_method = kPayNone;  // named in the quote dialogue
  int16_t final_pass = 0;              // 1 while a confirmed order's documents are built
  int16_t change_item = 0;             // review loop: item being changed, 0 = empty fields only
  int16_t shipping_choice = 0;         // configured position 1 to 5; 0 = none chosen
  std::string shipping_name;
  std::string tax_exempt_number;
};

extern OrderState order_state;

// The card typed for the order in progress.
extern CardFields card_fields;

// Empties the card fields (a new order dialogue starts without a card).
void clear_card_fields();
