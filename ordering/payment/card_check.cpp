/*
 * Turns a typed card line into the order's card fields: card_digits keeps the digits, and
 * card_check tests them against the refused-card list, the 19-digit limit and the Luhn check digit
 * before naming the type. card_number_dashed lays a number out for documents. card_check resets
 * every field it owns on each new line, printed_dashed included.
 */
#include "ordering/payment/card_check.h"

std::string card_digits(std::string_view entry) {
  std::string digits;
  for (char c : entry) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return digits;
}

bool luhn_check_digit_ok(std::string_view digits) {
  size_t n = digits.size();
  if (n == 0) return false;
  int sum = 0;
  bool doubled = true;  // the second-last digit is doubled, then every other one
  // Walks from the second-last digit down to the first; e.g. for 59, 5 doubled is 10, less 9 is 1,
  // so the expected check digit is (10 - 1) % 10 = 9 and it passes.
  for (size_t i = n - 1; i-- > 0;) {
    int value = digits[i] - '0';
    if (doubled) {
      value *= 2;
      if (value >= 10) value -= 9;
    }
    sum += value;
    doubled = !doubled;
  }
  int expected = (10 - sum % 10) % 10;
  return expected == digits[n - 1] - '0';
}

CardCheck card_check(CardFields& card, std::string_view line, const RefusedCards* refused) {
  card.card_entry = std::string(line.substr(0, kCardEntryLimit));
  std::string digits = card_digits(line);
  card.card_type = kCardInvalid;
  card.card_type_name.clear();
  card.card_number = digits.substr(0, kCardDigitsLimit);
  card.printed_dashed = false;  // a new number: no document has printed it yet
  if (refused == nullptr) return CardCheck::no_list;
  if (card_is_refused(*refused, digits)) return CardCheck::refused;
  if (digits.size() > kCardDigitsLimit || !luhn_check_digit_ok(digits)) {
    card.card_type_name = kInvalidCardName;
    return CardCheck::checked;
  }
  CardType type = card_type_of(digits);
  card.card_type = type.code;
  card.card_type_name = type.name;
  return CardCheck::checked;
}

std::string card_number_dashed(std::string_view digits) {
  size_t n = digits.size();
  std::string out;
  if (n % 2 == 0) {
    for (size_t p = 0; p < n; p += 4) {
      if (p > 0) out += '-';
      out += digits.substr(p, 4);
    }
    return out;
  }
  // Odd counts: e.g. 15 digits give m = 12, groups start at 4, 7 and 10, and the last takes the
  // five left over: 1234-567-890-12345.
  out += digits.substr(0, 4);
  if (n <= 4) return out;
  size_t m = n - 3;
  size_t covered = 4;
  for (size_t p = 4; p < m + 1; p += 3) {
    out += '-';
    std::string_view group = m - p >= 3 ? digits.substr(p, 3) : digits.substr(p);
    out += group;
    covered = p + group.size();
  }
  // Five digits leave the loop nothing to do; the fifth must not be lost.
  if (covered < n) {
    out += '-';
    out += digits.substr(covered);
  }
  return out;
}

std::string card_tries_message(int attempt) {
  return "Error! Invalid Number (" + std::to_string(4 - attempt) + ") tries remaining!";
}
