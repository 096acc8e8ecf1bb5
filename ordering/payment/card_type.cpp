/*
 * Maps a card number's digits to a type code and a display name, and maps a code to one of the
 * store's acceptance switches. card_type_of chooses by the first digit and the length. Numbers
 * beginning with 3 go through refine_three, where each later matching test overwrites the earlier
 * result. A J C B number takes its first four digits as its code, and card_type_accepted has no
 * case for those codes, so it returns false for them.
 */
#include "ordering/payment/card_type.h"

namespace {

struct CodeRange {
  int first;
  int last;
};

constexpr CodeRange kJcbRanges[] = {
    {3088, 3094}, {3096, 3102}, {3112, 3120}, {3158, 3159}, {3337, 3349}, {3528, 3589},
};

// substr clamps to the text's length, so digits shorter than the prefix compare unequal.
bool starts_with(std::string_view digits, std::string_view prefix) { return digits.substr(0, prefix.size()) == prefix; }

// Expects at least four digit characters; refine_three checks n >= 4 before calling.
int first_four(std::string_view digits) {
  int value = 0;
  for (size_t i = 0; i < 4; ++i) value = value * 10 + (digits[i] - '0');
  return value;
}

// The order of the tests decides the result. "3090…" first matches "30" (Diners Ancillary), then
// falls in the J C B range 3088-3094 and ends with code 3090. A 14-digit "389…" matches 38 and is
// then replaced by 389.
CardType refine_three(std::string_view digits) {
  // When no refinement matches, the result is code 3 with an empty name, which card_type_accepted
  // refuses.
  CardType type{3, ""};
  size_t n = digits.size();
  if (starts_with(digits, "30")) type = {kCardDinersAncillary, "Diners Ancillary "};
  if (n >= 4 && is_jcb_code(first_four(digits))) type = {first_four(digits), "J C B"};
  if (starts_with(digits, "36") && n == 14) type = {kCardDinersClub36, "Diners Club "};
  if (starts_with(digits, "37") && n == 15) type = {kCardAmericanExpress, "American Express "};
  if (starts_with(digits, "38") && n == 14) type = {kCardDinersClub38, "Diners Club "};
  if (starts_with(digits, "389") && n >= 10) type = {kCardCarteBlanche389, "Carte Blanche "};
  return type;
}

}  // namespace

bool is_jcb_code(int code) {
  for (const CodeRange& range : kJcbRanges) {
    if (code >= range.first && code <= range.last) return true;
  }
  return false;
}

CardType card_type_of(std::string_view digits) {
  // Only a missing or non-digit first character gets kInvalidCardName; a Visa or MasterCard of the
  // wrong length gets code 0 with an empty name.
  if (digits.empty() || digits[0] < '0' || digits[0] > '9') return {kCardInvalid, std::string(kInvalidCardName)};
  size_t n = digits.size();
  switch (digits[0]) {
    case '3':
      return refine_three(digits);
    case '4':
      if (n != 13 && n != 16) return {kCardInvalid, ""};
      if (n == 16 && starts_with(digits, "4968")) return {kCardBankCardVisa, "BankCard"};
      return {kCardVisa, "Visa "};
    case '5':
      if (n != 16) return {kCardInvalid, ""};
      if (starts_with(digits, "5610")) return {kCardBankCardMasterCard, "BankCard"};
      return {kCardMasterCard, "MasterCard "};
    case '6':
      if (starts_with(digits, "6011")) return {kCardDiscover, "Discover "};
      return {6, ""};
    case '9':
      if (n >= 10) return {kCardCarteBlanche9, "Carte Blanche "};
      // Fewer than ten digits still give the Carte Blanche code, only with an empty name, so the
      // carte_blanche switch decides either way.
      return {kCardCarteBlanche9, ""};
    default:
      // The code is the first digit itself, so a leading 0 gives 0, which is kCardInvalid.
      return {digits[0] - '0', ""};
  }
}

// Every code without a case falls to false: J C B codes, 3, 6, 0 and the remaining single digits.
bool card_type_accepted(int code, const CardAcceptance& accept) {
  switch (code) {
    case kCardDinersAncillary: return accept.diners_ancillary;
    case kCardDinersClub36:
    case kCardDinersClub38: return accept.diners_club;
    case kCardAmericanExpress: return accept.american_express;
    case kCardCarteBlanche389:
    case kCardCarteBlanche9: return accept.carte_blanche;
    case kCardVisa: return accept.visa;
    case kCardMasterCard: return accept.mastercard;
    case kCardDiscover: return accept.discover;
    case kCardBankCardVisa:
    case kCardBankCardMasterCard: return accept.bankcard;
    default: return false;
  }
}
