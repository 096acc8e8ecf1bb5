/*
 * Runs the main menu loop. The menu screen is drawn and the prompt shown only when no typed words
 * are left. Words are then taken one at a time, and each is dispatched on its first character, so
 * a stacked line such as "7;3" runs in turn without a redraw. Every choice works on the call's
 * single Order.
 */
#include "qmart/main_menu.h"

#include "call/leave.h"
#include "call/screen_file.h"
#include "door/door.h"
#include "ordering/dialogues/order_dialogue.h"
#include "store/cart_screens.h"
#include "store/categories.h"
#include "store/download.h"

namespace {

// These are the same three screens the menu keys run, handed to order_from_menu().
constexpr StoreScreens kStoreScreens{choose_category, edit_cart, view_cart};

// Prompts until the caller types something (an empty line is asked again on
// the same row, without drawing the menu anew), or the call ends.
void prompt_for_selection() {
  for (;;) {
    door_session.door_input_buffer[0] = 0;
    door_set_colour(0);
    door_set_colour(15);
    door_gotoxy(23, 1);
    door_puts_codes("Enter Selection - ");
    TypedLine line = door_read_command();
    if (door_session.door_exiting || !line.blank()) return;
  }
}

void show_instructions() {
  door_clear_screen();
  show_screen_file("qmart.ins");
  door_set_colour(10);
  door_press_enter();
}

void run_selection(char key, Order& order) {
  switch (key) {
    case '1': case 'L':
      choose_category();
      break;
    case '2': case 'E':
      edit_cart();
      break;
    case '3': case 'V':
      view_cart();
      break;
    case '4':
      quote_on_screen(order, true);
      break;
    case 'S':
      quote_on_screen(order, false);
      break;
    case '5': case 'D':
      build_quote_for_download(order);
      download(DownloadKind::quote);
      break;
    case '6': case 'O':
      order_from_menu(order, kStoreScreens);
      // The receipt is downloaded only when the dialogue left a payment method set on the order.
      if (order.order_method != kPayNone) download(DownloadKind::receipt);
      break;
    case '7': case 'I':
      show_instructions();
      break;
    case '8': case 'R':
      leave_store();
    default:
      // Unknown keys clear the input buffer, and so does key 8 when leave_store() returns, by
      // falling through.
      door_session.door_input_buffer[0] = 0;
      break;
  }
}

}  // namespace

void main_menu(Order& order) {
  door_clear_screen();
  for (;;) {
    if (!door_words_left()) {
      door_clear_screen();
      show_screen_file("SCR\\MAINSCR");
      prompt_for_selection();
    }
    // The call ended while the prompt was waiting.
    if (door_session.door_exiting) leave_store();
    // When no word was taken, the loop goes round again, which redraws the menu if no words are
    // left.
    if (!door_next_word()) continue;
    run_selection(door_session.door_word[0], order);
    // A selection that ended the call returns here, and run_store() then calls leave_store().
    if (door_session.door_exiting) return;
  }
}
