/*
 * Runs the card steps of an order screen: card_number_entry asks up to five times for the number
 * beside a list of the accepted kinds, card_expiry_entry asks up to five times for an mmyy date,
 * and card_type_refusal_screen empties a type the store does not take. The echo mask in
 * door_session is set while a number is typed and reset to 0 around messages. Running out of
 * tries, or a refused card, ends the call through card_refused_end, which never returns.
 */
#include "ordering/payment/card_entry.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "call/leave.h"
#include "call/store_state.h"
#include "door/door.h"
#include "ordering/order/order_prompts.h"
#include "ordering/payment/card_check.h"
#include "ordering/payment/card_expiry.h"
#include "ordering/payment/card_refused_list.h"

namespace {

// The accepted card kinds listed beside the card number prompt; returns the
// row after the last one.
int list_accepted_cards() {
  door_gotoxy(7, 50);
  door_puts_codes("@X0AWe Accept:");
  const struct {
    bool on;
    const char* text;
  } kinds[] = {
      {store_config.accept_visa, "@X0FVisa"},
      {store_config.accept_american_express, "@X0FAmerican Express"},
      {store_config.accept_mastercard, "@X0FMasterCard"},
      {store_config.accept_diners_ancillary, "@X0FDiners Ancilary"},
      {store_config.accept_diners_club, "@X0FDiners Club"},
      {store_config.accept_carte_blanche, "@X0FCarte Blanche"},
      {store_config.accept_discover, "@X0FDiscover"},
      {store_config.accept_bankcard, "@X0FBankcard"},
  };
  // Enabled kinds fill rows from 9 on with no gaps; e.g. three switches on fill rows 9 to 11,
  // leave 12 blank, put the abort hint on 13 and return 13.
  int row = 9;
  for (const auto& kind : kinds) {
    if (!kind.on) continue;
    door_gotoxy(static_cast<int16_t>(row++), 50);
    door_puts_codes(kind.text);
  }
  door_gotoxy(static_cast<int16_t>(row + 1), 50);
  door_puts_codes("@X0CA)bort Entry");
  return row + 1;
}

// Each pass resets colour and cursor, so an empty Enter redraws the prompt in place instead of
// moving on.
void read_non_empty_at(int row, int col) {
  do {
    door_set_colour(15);
    door_gotoxy(static_cast<int16_t>(row), static_cast<int16_t>(col));
  } while (read_answer().empty());
}

void show_tries_left(int attempt) {
  write_centred(22, card_tries_message(attempt));
  // Echo goes back to plain before the pause, which is why card_number_entry sets the mask again
  // on each pass; row 21 is cleared as well because it may hold the refused-card-list message.
  door_session.door_echo_char = 0;
  order_wait_seconds(5);
  door_clear_line(22);
  door_clear_line(21);
}

}  // namespace

[[noreturn]] void card_refused_end() {
  door_session.door_echo_char = 0;
  door_clear_screen();
  write_centred(10, "Your Card Information Is Unacceptable!");
  write_centred(12, "This Transaction Has Been Recorded And Will Be Reported");
  write_centred(13, "To The Proper Authorities");
  door_newline();
  door_newline();
  order_wait_seconds(10);
  door_end();
  std::exit(0);
}

bool card_number_entry(CardFields& card) {
  uint8_t mask = static_cast<uint8_t>(card_echo_char(store_config.mask_card_number));
  door_session.door_echo_char = mask;
  int last_row = 9;
  for (int attempt = 0; attempt < 5; ++attempt) {
    door_clear_line(7);
    door_gotoxy(7, 1);
    door_puts_codes("@X0EEnter Card Number:");
    last_row = list_accepted_cards();
    door_session.door_echo_char = mask;
    read_non_empty_at(7, 22);
    if (first_answer_char() == 'A') {
      set_answer("A");
      door_session.door_echo_char = 0;
      return false;
    }
    std::string line(answer());
    // The list is read afresh on every try; when it cannot be read, card_check gets null and
    // leaves the type invalid, so that try fails.
    std::optional<RefusedCards> refused = read_refused_cards(kRefusedCardFile);
    if (!refused) write_centred(21, kRefusedCardFileMessage);  // above the tries line, so it stays in view
    if (card_check(card, line, refused ? &*refused : nullptr) == CardCheck::refused) card_refused_end();
    if (card.card_type != kCardInvalid) break;
    show_tries_left(attempt);
  }
  if (card.card_type == kCardInvalid) card_refused_end();
  door_session.door_echo_char = 0;
  for (int row = 7; row <= last_row + 1; ++row) door_clear_line(static_cast<int16_t>(row));
  door_gotoxy(7, 1);
  door_puts_codes("@X0ACredit Card Type:");
  door_set_colour(7);
  door_gotoxy(7, 23);
  door_puts(card.card_type_name);
  return true;
}

void card_type_refusal_screen(CardFields& card) {
  door_clear_screen();
  // Centres the 33-character lead text plus the name; e.g. an 8-character name gives (80 - 33 - 8)
  // / 2 = 19, and a column below 1 is held at 1.
  long col = (80 - 33 - static_cast<long>(card.card_type_name.size())) / 2;
  door_gotoxy(10, static_cast<int16_t>(col < 1 ? 1 : col));
  door_set_colour(10);
  door_puts("Sorry, We do not accept          ");
  door_set_colour(15);
  door_puts(card.card_type_name);
  door_set_colour(7);
  door_gotoxy(23, 1);
  door_set_colour(10);
  door_press_enter();
  if (door_session.door_exiting) leave_store();
  // Emptied and set invalid, the card no longer counts as checked.
  card.card_type_name.clear();
  card.card_type = kCardInvalid;
}

void card_expiry_entry(CardFields& card) {
  door_gotoxy(7, 50);
  door_puts_codes("@X0FEnter expiration date:");
  door_gotoxy(8, 50);
  door_puts_codes("@X0E(Format: mmyy) ex. @X0E1292");
  door_gotoxy(8, 1);
  door_puts_codes("@X0A1) Expire Date:");
  bool valid = false;
  for (int attempt = 0; attempt < 5 && !valid; ++attempt) {
    set_answer("");
    read_non_empty_at(8, 23);
    std::string line(answer());
    // Only the first four characters are kept once card_expiry_valid accepts the line against the
    // door's date.
    if (card_expiry_valid(line, door_session.door_date)) {
      card.card_expiry = line.substr(0, 4);
      valid = true;
      break;
    }
    show_tries_left(attempt);
    door_gotoxy(8, 23);
    // Twelve blanks wipe the rejected text at the answer column before the next read.
    door_puts(std::string(12, ' '));
  }
  if (!valid) card_refused_end();
  door_set_colour(7);
  door_clear_line(8);
  door_gotoxy(8, 1);
  door_puts_codes("@X0A1) Expire Date:");
  door_gotoxy(8, 23);
  door_set_colour(7);
  door_puts(card.card_expiry);
  // Clears the format hint from column 50 on rows 7 and 8.
  for (int row = 7; row <= 8; ++row) {
    door_gotoxy(static_cast<int16_t>(row), 50);
    door_clear_eol();
  }
}
