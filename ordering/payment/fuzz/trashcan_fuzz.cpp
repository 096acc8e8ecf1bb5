// Feeds arbitrary bytes to the refused-card list reader and, split at the
// first NUL, uses the rest as a typed card number and expiry line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ordering/payment/card_check.h"
#include "ordering/payment/card_expiry.h"
#include "platform/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  size_t nul = bytes.find('\0');
  std::string_view list_bytes = bytes.substr(0, nul);
  std::string_view typed = nul == std::string_view::npos ? std::string_view("4111111111111111") : bytes.substr(nul + 1);

  RefusedCards list = refused_cards_from_text(dos_text_decode(list_bytes));
  for (const std::string& entry : list.entries) {
    if (entry.empty()) std::abort();
  }
  CardFields card;
  CardCheck outcome = card_check(card, typed, &list);
  if (card.card_entry.size() > kCardEntryLimit || card.card_number.size() > kCardDigitsLimit) std::abort();
  if (outcome == CardCheck::checked && card.card_type != kCardInvalid) {
    std::string dashed = card_number_dashed(card.card_number);
    if (card_digits(dashed) != card.card_number) std::abort();
  }
  card_expiry_valid(typed, list_bytes);
  return 0;
}
