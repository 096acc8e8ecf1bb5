// The card of an order as the caller typed it, and what its check found.
#pragma once

#include <string>

struct CardFields {
  std::string card_entry;      // the line as typed, at most 19 characters kept
  std::string card_number;     // its digits, kept as typed: documents lay out their own copy
  int card_type = 0;           // a CardTypeCode (payment/card_type.h); 0 is an invalid number
  std::string card_type_name;  // at most 17 characters
  std::string card_expiry;     // four digits mmyy once valid
  // Set once a confirmed order's documents printed the number with dashes:
  // the call's later documents print it so too, until a new card is typed.
  bool printed_dashed = false;
};
