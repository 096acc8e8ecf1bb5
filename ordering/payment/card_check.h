// Checking a card number as the caller typed it: its digits, the refused-card
// list, the Luhn check digit and the card type.
#pragma once

#include <string>
#include <string_view>

#include "ordering/order/card_fields.h"
#include "ordering/payment/card_refused_list.h"
#include "ordering/payment/card_type.h"

inline constexpr size_t kCardEntryLimit = 19;
inline constexpr size_t kCardDigitsLimit = 19;

// The characters "0" to "9" of a line, in order; blanks, dashes and anything
// else dropped.
std::string card_digits(std::string_view entry);

// True when the last digit is the Luhn check digit of the others.  False for
// an empty number.
bool luhn_check_digit_ok(std::string_view digits);

enum class CardCheck {
  checked,       // card_type says how it went: 0 is an invalid number
  refused,       // on the refused-card list: the call must end
  no_list,       // the refused-card list could not be read: invalid number
};

// Checks one typed line and sets card_entry, card_number, card_type and
// card_type_name (and clears printed_dashed).  `refused` is the refused-card
// list, or null when it could not be read.  A line with more than 19 digits
// is an invalid number (never cut down to a shorter, different number); a
// listed prefix refuses the card whether or not its check digit is right.
CardCheck card_check(CardFields& card, std::string_view line, const RefusedCards* refused);

// A copy of the number laid out with dashes for the final documents: an even
// count in groups of four (1234-5678-9012-3456); an odd count as four, then
// threes, the last group taking the rest (1234-567-890-12345).
std::string card_number_dashed(std::string_view digits);

// The echo character while the card number is typed when the store masks it
// (0 = echo what is typed).
inline constexpr char kCardMaskEcho = static_cast<char>(0xF9);
inline char card_echo_char(bool mask_card_number) { return mask_card_number ? kCardMaskEcho : '\0'; }

// "Error! Invalid Number (n) tries remaining!" for attempt 0 to 4.
std::string card_tries_message(int attempt);
