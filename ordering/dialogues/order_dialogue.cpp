/*
 * Runs the store's order and quote screens. order_dialogue takes a payment method, the check or
 * card details, and the customer form with its review. It then shows the purchase screen, a
 * previewed invoice and a final confirmation before building the confirmed documents.
 * quote_dialogue instead takes an intended method, a state and a shipping method for a quote. The
 * answer buffer carries results between steps: "A" marks an abort and "Q" after the review cancels
 * the order. order_method stays kPayNone for anything not ordered.
 */
#include "ordering/dialogues/order_dialogue.h"

#include <string>
#include <vector>

#include "call/call_files.h"
#include "call/cart.h"
#include "call/leave.h"
#include "call/screen_file.h"
#include "call/store_state.h"
#include "door/door.h"
#include "ordering/dialogues/customer_form.h"
#include "ordering/dialogues/payment_menu.h"
#include "ordering/documents/documents.h"
#include "ordering/order/order_cart.h"
#include "ordering/order/order_prompts.h"
#include "ordering/payment/card_config.h"
#include "ordering/payment/card_entry.h"
#include "ordering/payment/card_type.h"
#include "ordering/payment/check_entry.h"
#include "ordering/payment/check_payment.h"
#include "ordering/records/checks_table.h"
#include "ordering/records/customer_file.h"
#include "ordering/records/sales_log.h"

namespace {

// Clears what an earlier pass left, so a restart after a refused card begins with no card, no
// shipping choice and no method.
void start_order(Order& order) {
  order.shipping_choice = 0;
  order.card = CardFields{};
  order.payment_choice = kPayNone;
  order.order_method = kPayNone;
}

bool cart_has_items() { return !order_lines(cart).empty(); }

// The documents of the cart as it is now.
DocumentsBuilt build_from_cart(Order& order, DocumentPass pass) {
  // The order's lines are taken from the cart again before each build, so both the preview and the
  // confirmed documents reflect edits made on the purchase screen.
  order.lines = order_lines(cart);
  return build_documents(order, pass);
}

// The purchase screen: browse, edit, view, check out or cancel.
void purchase_screen(Order& order, const StoreScreens& screens) {
  for (;;) {
    door_clear_screen();
    show_screen_file("SCR\\purcscr");
    door_gotoxy(23, 1);
    door_set_colour(0);
    door_set_colour(15);
    door_puts_codes("Enter Selection - ");
    door_set_colour(15);
    // An empty answer, or one with no word to take, redraws the menu. Otherwise the selection is
    // the first character of the word taken.
    if (read_answer().empty()) continue;
    if (!door_next_word()) continue;
    door_newline();
    switch (door_session.door_word[0]) {
      case '1': case 'M': screens.browse_catalog(); break;
      case '2': case 'E': screens.edit_cart(); break;
      case '3': case 'V': screens.view_cart(); break;
      case '4': case 'C':
        if (cart_has_items()) return;
        break;
      case '5': case 'R':
        // Cancelling leaves order_method at kPayNone, which makes order_dialogue return before any
        // document is built.
        order.order_method = kPayNone;
        return;
      default: break;
    }
    if (door_session.door_exiting) leave_store();
  }
}

void show_on_screen_copy() {
  door_clear_screen();
  show_screen_file(call_file("INV_", ".TMP"));
  door_gotoxy(23, 1);
  door_press_enter();
  if (door_session.door_exiting) leave_store();
}

// The final screen: any answer but C confirms.
bool confirmed() {
  for (;;) {
    door_clear_screen();
    show_screen_file("SCR\\fiscr");
    door_clear_line(23);
    door_gotoxy(23, 1);
    door_set_colour(15);
    door_puts_codes("@X0FEnter your selection? ");
    const std::string typed = read_answer();
    // An empty answer shows the screen again rather than counting as a confirmation.
    if (!typed.empty()) return typed[0] != 'C' && typed[0] != 'c';
  }
}

}  // namespace

void tax_exemption_entry(Order& order) {
  // The number is cleared first, so a store that does not ask leaves none from an earlier order. A
  // longer answer is cut to kTaxExemptLimit.
  order.tax_exempt_number.clear();
  if (!store_config.ask_tax_exemption) return;
  door_clear_screen();
  show_screen_file("SCR\\ord4scr");
  door_gotoxy(23, 1);
  door_set_colour(15);
  door_puts_codes("Enter Tax Exemption Number - (@X0CBlank if None@X0E) ");
  door_set_colour(15);
  order.tax_exempt_number = read_answer().substr(0, kTaxExemptLimit);
}

void quote_dialogue(Order& order) {
  order.shipping_choice = 0;
  int method = payment_menu("SCR\\ord1scr", 9, "Enter intended payment method - ");
  if (method < 0) {
    // A refused payment menu leaves "A" as the answer, which quote_on_screen reads as an abort.
    set_answer("A");
    return;
  }
  order.intended_method = static_cast<int16_t>(method);
  for (;;) {
    set_answer("");
    door_clear_screen();
    show_screen_file("SCR\\ord2scr");
    door_gotoxy(23, 1);
    door_set_colour(15);
    door_puts_codes("Enter two (2) letter state designator - (@X0C@=Abort@X0E) ");
    door_set_colour(15);
    const std::string typed = read_answer();
    if (typed.empty()) continue;
    if (typed[0] == '@') {
      set_answer("A");
      return;
    }
    // Only the first two characters are kept, so "OHIO" is stored as "OH".
    set_customer_field(order.customer, CustomerField::state, typed.substr(0, 2));
    break;
  }
  set_answer("");
  door_clear_screen();
  show_screen_file("SCR\\ord3scr");
  const std::vector<int> positions = offered_ship_methods(store_config);
  const int listed = static_cast<int>(positions.size());
  for (int n = 1; n <= listed; ++n) {
    const std::string& name = ship_method(store_config, positions[n - 1]);
    door_gotoxy(static_cast<int16_t>(9 + n - 1), 28);
    door_puts_codes("@X0A" + std::to_string(n) + ") @X0E" + name);
  }
  int n = 0;
  do {
    door_gotoxy(23, 1);
    door_set_colour(15);
    door_puts_codes("Enter preferred shipping method - ");
    door_set_colour(15);
    n = typed_number(read_answer());
  } while (n < 1 || n > listed);
  // The list number picks an entry of positions, and that entry is what gets stored: with
  // positions {2, 5}, typing 1 stores 2.
  order.shipping_choice = static_cast<int16_t>(positions[n - 1]);
  order.shipping_name = ship_method(store_config, order.shipping_choice);
  set_answer("");
}

void order_dialogue(Order& order, const StoreScreens& screens) {
  for (;;) {  // a card of a type the store does not take starts the dialogue again
    start_order(order);
    int method = payment_menu("SCR\\ordscr", 6, "Enter payment method - ");
    if (method < 0) {
      set_answer("A");
      return;
    }
    order.payment_choice = static_cast<int16_t>(method);
    door_clear_screen();
    // If check entry ends with an answer starting with A, the dialogue returns with the answer
    // cleared, before any form is drawn.
    if (method == kPayCheck) {
      check_entry(order);
      if (door_session.door_exiting) leave_store();
      if (first_answer_char() == 'A') {
        set_answer("");
        return;
      }
    }
    show_screen_file("SCR\\datascr");
    if (method == kPayCreditCard) {
      // A failed card number entry returns with order_method still kPayNone from start_order.
      if (!card_number_entry(order.card)) return;
      if (!card_type_accepted(order.card.card_type, card_acceptance_from(store_config))) {
        card_type_refusal_screen(order.card);
        // A card type the store does not accept is shown as refused, and the whole dialogue starts
        // over from the payment menu.
        continue;
      }
      card_expiry_entry(order.card);
    }
    break;
  }
  // order_method is set only once the payment details are in, so every earlier return leaves the
  // order unplaced.
  order.order_method = order.payment_choice;
  draw_form_labels(order);
  draw_form_values(order);
  form_entry(order, 0);
  review_loop(order);
  if (first_answer_char() == 'Q') {
    set_answer("");
    start_order(order);
    return;
  }
  // The customer record is saved before the purchase screen, so it is kept even if the order is
  // later cancelled there or at confirmation.
  save_customer_record(order.customer);
  purchase_screen(order, screens);
  if (order.order_method == kPayNone) return;

  build_from_cart(order, DocumentPass::preview);
  show_on_screen_copy();

  if (!confirmed()) {
    order.order_method = kPayNone;
    set_answer("");
    return;
  }
  door_clear_screen();
  door_set_colour(0);
  show_screen_file("SCR\\tyscr");
  DocumentsBuilt built = build_from_cart(order, DocumentPass::confirmed);
  if (!built.recorded) order.order_method = kPayNone;  // nothing was ordered
  if (built.checks_table_not_created) end_call_without_checks_table(built.invoice_number);
  door_clear_line(23);
  door_press_enter();
  if (door_session.door_exiting) leave_store();
  set_answer("");  // the confirming answer is no menu key
}

void quote_on_screen(Order& order, bool clear_intended_method) {
  order.order_method = kPayNone;
  // Quotes are built with order_method at kPayNone. The intended method is kept unless the caller
  // asks to clear it, and quote_dialogue sets it again once a method is chosen.
  if (clear_intended_method) order.intended_method = kPayNone;
  tax_exemption_entry(order);
  quote_dialogue(order);
  // An abort in quote_dialogue leaves "A" as the answer, and nothing is built or shown.
  if (first_answer_char() == 'A') return;
  build_from_cart(order, DocumentPass::preview);
  show_on_screen_copy();
}

void build_quote_for_download(Order& order) {
  // This is the same preview build as an on-screen quote, but nothing is shown.
  order.order_method = kPayNone;
  build_from_cart(order, DocumentPass::preview);
}

void order_from_menu(Order& order, const StoreScreens& screens) {
  door_clear_screen();
  door_set_colour(7);
  show_screen_file("SCR\\WARNSCR");
  door_gotoxy(23, 1);
  door_set_colour(10);
  door_press_enter();
  if (door_session.door_exiting) leave_store();
  tax_exemption_entry(order);
  order_dialogue(order, screens);
}
