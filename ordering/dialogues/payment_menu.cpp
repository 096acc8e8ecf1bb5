/*
 * Draws the numbered payment menu from the store's settings and asks again until the caller gives
 * a listed number or cancels; the menu is redrawn from scratch on each try.
 */
#include "ordering/dialogues/payment_menu.h"

#include <string>
#include <vector>

#include "call/screen_file.h"
#include "call/store_state.h"
#include "door/door.h"
#include "ordering/order/order_prompts.h"
#include "rules/rule_files.h"

int payment_menu(std::string_view screen, int first_row, std::string_view prompt) {
  for (;;) {
    set_answer("");
    door_clear_screen();
    show_screen_file(screen);
    // The rows are numbered in this fixed order, but only the enabled ones are shown, so the
    // numbers stay dense: with COD off, money order is 2.
    const struct {
      bool on;
      int method;
      const char* label;
    } methods[] = {
        {store_config.accept_credit_card, kPayCreditCard, "Credit Card@X07"},
        {store_config.accept_cod, kPayCod, "Cash On Delivery (COD)@X07"},
        {store_config.accept_money_order, kPayMoneyOrder, "Money Order@X07"},
        {store_config.accept_check, kPayCheck, "Check@X07"},
    };
    std::vector<int> offered;
    for (const auto& m : methods) {
      if (!m.on) continue;
      offered.push_back(m.method);
      int n = static_cast<int>(offered.size());
      // Method n goes on row first_row + n - 1, so with first_row 10 and three methods they use
      // rows 10 to 12 and Cancel uses row 13.
      door_gotoxy(static_cast<int16_t>(first_row - 1 + n), 28);
      door_puts_codes("@X0F" + std::to_string(n) + ")@X0A " + m.label);
    }
    door_gotoxy(static_cast<int16_t>(first_row + static_cast<int>(offered.size())), 28);
    door_puts_codes("@X0FC) @X0CCancel@X07");
    door_gotoxy(23, 1);
    door_set_colour(15);
    door_puts_codes(prompt);
    door_set_colour(15);
    const std::string typed = read_answer();
    // An empty answer redraws the whole menu.
    if (typed.empty()) continue;
    if (typed[0] == 'C') return -1;
    int n = typed_number(typed);
    // Any number outside 1 to the count of shown methods loops back to redraw the menu.
    if (n >= 1 && n <= static_cast<int>(offered.size())) return offered[static_cast<size_t>(n - 1)];
  }
}
