// Card types: the type code and name a card number gets from its leading
// digits and its length, and which acceptance switch of the store a type
// answers to.
#pragma once

#include <string>
#include <string_view>

// Type codes.  Most are the leading digits that decide them; the J C B codes
// are the number's first four digits (3088-3094, 3096-3102, 3112-3120,
// 3158-3159, 3337-3349, 3528-3589).  0 is an invalid number.
enum CardTypeCode : int {
  kCardInvalid = 0,
  kCardDinersAncillary = 30,
  kCardDinersClub36 = 36,
  kCardAmericanExpress = 37,
  kCardDinersClub38 = 38,
  kCardCarteBlanche389 = 389,
  kCardVisa = 4,
  kCardBankCardVisa = 4968,
  kCardMasterCard = 5,
  kCardBankCardMasterCard = 5610,
  kCardDiscover = 6011,
  kCardCarteBlanche9 = 9,
};

struct CardType {
  int code = kCardInvalid;
  std::string name;  // shown on the form and printed on documents; may be empty
};

// The name of an invalid number.
inline constexpr std::string_view kInvalidCardName = "Invalid Number";

// The type of a number whose check digit is right (digits only).  The first
// digit gives the code; the refinements for 3 (30, the J C B ranges, 36, 37,
// 38, 389, each later match replacing an earlier one), 4, 5, 6 and 9 replace
// it.  Visa and MasterCard of the wrong length give code 0.
CardType card_type_of(std::string_view digits);

// True for a code from the J C B ranges.
bool is_jcb_code(int code);

// The store's card acceptance switches (QMART.CNF).
struct CardAcceptance {
  bool visa = false;
  bool american_express = false;
  bool mastercard = false;
  bool diners_ancillary = false;
  bool diners_club = false;
  bool carte_blanche = false;
  bool discover = false;
  bool bankcard = false;
};

// True when the store takes cards of this type.  J C B cards, a bare 3 or 6
// and every other type without a switch are always refused.
bool card_type_accepted(int code, const CardAcceptance& accept);
