/*
 * Draws and fills the customer part of an order form on fixed screen rows. kFields ties each
 * customer field to its item number and row. draw_form_labels and draw_form_values paint the
 * screen, and form_entry asks for empty or chosen fields and for the shipping method. review_loop
 * feeds the item numbers the caller types back into form_entry until C is typed. A check order's
 * customer fields are never entered here.
 */
#include "ordering/dialogues/customer_form.h"

#include <string>
#include <vector>

#include "call/store_state.h"
#include "door/door.h"
#include "ordering/order/order_prompts.h"
#include "ordering/payment/card_entry.h"
#include "settings/qmart_config.h"

namespace {

struct FormField {
  CustomerField field;
  int item;  // numbered as in a credit-card order
  int row;
};

constexpr FormField kFields[] = {
    {CustomerField::name, 2, 10},       {CustomerField::street, 3, 11},     {CustomerField::city, 4, 12},
    {CustomerField::state, 5, 13},      {CustomerField::zip, 6, 14},        {CustomerField::home_phone, 7, 15},
    {CustomerField::work_phone, 8, 16},
};

bool card_order(const Order& order) { return order.order_method == kPayCreditCard; }
bool check_order(const Order& order) { return order.order_method == kPayCheck; }

void write_value(int row, const std::string& value) {
  door_gotoxy(static_cast<int16_t>(row), 23);
  door_clear_eol();
  door_puts(value);
}

void choose_shipping(Order& order) {
  door_gotoxy(9, 50);
  door_puts_codes("@X0EEnter Shipping desired:");
  // positions holds the entries passed to ship_method. The caller picks by list number and the
  // entry is what gets stored, so with positions {1, 4}, typing 2 stores 4.
  const std::vector<int> positions = offered_ship_methods(store_config);
  const int listed = static_cast<int>(positions.size());
  for (int n = 1; n <= listed; ++n) {
    const std::string& name = ship_method(store_config, positions[n - 1]);
    door_gotoxy(static_cast<int16_t>(11 + n - 1), 50);
    door_puts_codes("@X0F" + std::to_string(n) + ") " + name);
  }
  int n = 0;
  do {
    door_gotoxy(17, 23);
    door_clear_eol();
    door_set_colour(15);
    n = typed_number(read_answer());
  } while (n < 1 || n > listed);
  order.shipping_choice = static_cast<int16_t>(positions[n - 1]);
  order.shipping_name = ship_method(store_config, order.shipping_choice);
  // Clears the heading on row 9 through the last listed method on row 10 + listed, then rewrites
  // form row 17 with its label and the chosen name.
  for (int row = 9; row <= 10 + listed; ++row) {
    door_gotoxy(static_cast<int16_t>(row), 50);
    door_clear_eol();
  }
  door_set_colour(7);
  door_clear_line(17);
  door_gotoxy(17, 1);
  door_puts_codes(card_order(order) ? "@X0A9) Shipping method:   @X07" : "@X0A8) Shipping method:   @X07");
  door_puts(order.shipping_name);
}

}  // namespace

void draw_form_labels(const Order& order) {
  if (card_order(order)) {
    door_clear_line(7);
    door_clear_line(8);
    const char* labels[] = {"@X0ACredit Card Type:", "1) Expire Date:",        "",
                            "2) Name:",             "3) Street:",             "4) City/Village:",
                            "5) State/Providence:", "6) Zip/Postal Code:",    "7) Home Phone:",
                            "8) Work Phone:",       "9) Shipping method? "};
    // Card labels fill rows 7 to 17; the empty third entry leaves row 9 untouched.
    for (int i = 0; i < 11; ++i) {
      if (labels[i][0] == 0) continue;
      door_gotoxy(static_cast<int16_t>(7 + i), 1);
      door_puts_codes(labels[i]);
    }
    return;
  }
  const char* labels[] = {"@X0A1) Name:",         "2) Street:",          "3) City/Village:", "4) State/Providence:",
                          "5) Zip/Postal Code:", "6) Home Phone:",      "7) Work Phone:",   "8) Shipping method? "};
  for (int i = 0; i < 8; ++i) {
    door_gotoxy(static_cast<int16_t>(10 + i), 1);
    door_puts_codes(labels[i]);
  }
}

void draw_form_values(Order& order) {
  door_set_colour(7);
  if (card_order(order)) {
    write_value(7, order.card.card_type_name);
    write_value(8, order.card.card_expiry);
  }
  // A check order keeps no work phone: the field is emptied in the order itself, not only on
  // screen.
  if (check_order(order)) set_customer_field(order.customer, CustomerField::work_phone, "");
  for (const FormField& f : kFields) {
    bool na = check_order(order) && f.field == CustomerField::work_phone;
    write_value(f.row, na ? std::string("N/A") : customer_field(order.customer, f.field));
  }
}

void form_entry(Order& order, int change_item) {
  int change = change_item;
  // For a check order, items 1 to 7 are refused with a notice, and the field loop below stops at
  // once, so only the shipping item can change.
  if (check_order(order) && change > 0 && change < 8) {
    door_clear_line(23);
    door_gotoxy(23, 1);
    door_puts_codes("@X0F(Check Entry) @X0CCan not change that information here!@X0F");
    order_wait_seconds(1);
  }
  if (card_order(order) && change == 1) card_expiry_entry(order.card);
  // Non-card forms number their fields one lower, so the typed number is moved onto the card
  // numbering: typing 1 for Name gives 2, which matches kFields, and typing 8 for shipping gives
  // 9.
  if (!card_order(order) && change != 0) ++change;
  for (const FormField& f : kFields) {
    if (check_order(order)) break;
    // Empty fields are always asked for, but filled ones only when they are the chosen item. An
    // empty answer asks again, so no field is left empty.
    if (!customer_field(order.customer, f.field).empty() && change != f.item) continue;
    std::string typed;
    do {
      door_gotoxy(static_cast<int16_t>(f.row), 23);
      door_clear_eol();
      door_set_colour(15);
      typed = read_answer();
    } while (typed.empty());
    set_customer_field(order.customer, f.field, typed);
    door_set_colour(7);
    write_value(f.row, customer_field(order.customer, f.field));
  }
  // The shipping method is asked for when none is set yet or when item 9 was chosen.
  if (order.shipping_choice != 0 && change != 9) return;
  choose_shipping(order);
}

void review_loop(Order& order) {
  for (;;) {
    door_gotoxy(23, 1);
    door_clear_line(23);
    door_gotoxy(23, 1);
    door_set_colour(7);
    door_puts("Enter ");
    door_set_colour(15);
    door_puts("Item Number");
    door_set_colour(7);
    door_puts(" To Change (");
    door_set_colour(15);
    door_puts("C");
    door_set_colour(7);
    door_puts(") To Continue ");
    const std::string typed = read_answer();
    if (typed.empty()) continue;
    // Only an upper-case C leaves; an empty answer redraws the prompt.
    if (typed[0] == 'C') return;
    form_entry(order, typed_number(typed));
  }
}
