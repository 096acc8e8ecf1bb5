/*
 * Runs the check-payment dialogue. It resets the order's check data, shows the opening screen and
 * draws the check form. It then asks whether the check is personal or company, asks the account
 * type for a personal check unless bank details are asked, and asks whether the caller has a check
 * with them. After that it runs check_fields and check_review, then bank_fields and bank_review
 * when bank_details_asked() is true. Every "@" goes through abandon, which leaves "A" in
 * door_input_buffer for the caller.
 */
#include "ordering/payment/check_entry.h"

#include "call/leave.h"
#include "call/screen_file.h"
#include "door/door.h"
#include "ordering/payment/check_entry_parts.h"
#include "ordering/records/checks_table.h"

namespace {

constexpr int16_t kPromptRow = 23;

// Empty text gives 0, which one_key never accepts, so the question is asked again.
char first_upper(const std::string& text) {
  char c = text.empty() ? 0 : text[0];
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// A one-key question on row 23, asked until the answer begins with one of
// `keys`.  The help screen, when given, is shown before each asking.
char one_key(std::string_view prompt, std::string_view keys, std::string_view help) {
  // There is no limit on attempts; leave_if_gone is called after every input.
  for (;;) {
    empty_input();
    if (!help.empty()) show_help(help, false);
    door_clear_line(kPromptRow);
    door_gotoxy(kPromptRow, 1);
    door_set_colour(15);
    door_puts_codes(prompt);
    TypedLine typed = door_input(door_session.door_input_buffer, 1);
    leave_if_gone();
    char key = first_upper(typed.text);
    if (key != 0 && keys.find(key) != std::string_view::npos) return key;
  }
}

void abandon() { set_text(door_session.door_input_buffer, "A"); }

void draw_check_form() {
  door_clear_screen();
  show_screen_file("SCR\\CHECK");
  door_gotoxy(9, 16);
  door_puts_codes("@X1F" + check_settings.check_text);
  door_gotoxy(3, 64);
  door_puts_codes("@X1F");
  door_puts(door_session.door_date);
  door_puts_codes("@X07");
  clear_help_area();
}

}  // namespace

void check_entry(Order& order) {
  // check_fields asks only blank items on its first pass, so clearing everything here makes every
  // item be asked.
  order.company_check = false;
  clear_check_record(order.check);
  order.bank = BankData{};

  door_clear_screen();
  show_screen_file("SCR\\SCRN1A");
  door_gotoxy(kPromptRow, 1);
  door_set_colour(10);
  door_press_enter();
  leave_if_gone();

  draw_check_form();

  char kind = one_key("@X0EIs this a @X0FP@X0E)ersonal or @X0FC@X0E)ompany check (@X0C@=Abort@X0E) ", "PC@",
                      "SCR\\HLP1");
  clear_help_area();
  if (kind == '@') return abandon();
  if (kind == 'C') order.company_check = true;

  if (!order.company_check) {
    char type = 'C';
    // With bank details asked, the account type stays 'C' without a question.
    if (!bank_details_asked())
      type = one_key("@X0EIs your account a @X0FC@X0E)hecking or @X0FS@X0E)avings account(@X0FC/S@X0E) "
                     "(@X0C@=Abort@X0E) ",
                     "CS@", "SCR\\HLP19");
    clear_help_area();
    if (type == '@') return abandon();
    // type_acct holds the letter and then a terminating zero.
    order.check.type_acct[0] = type;
    order.check.type_acct[1] = 0;
  }

  char have = one_key("@X0EDo you have a check with you (@X0FY/N@X0E) (@X0C@=Abort@X0E) ", "YN@", "");
  if (have == '@') return abandon();
  // Without a check in hand, the help screen is shown and the order is abandoned.
  if (have == 'N') {
    show_help("SCR\\HLP2", true);
    door_clear_line(kPromptRow);
    door_clear_screen();
    return abandon();
  }

  if (!check_fields(order, 0)) return abandon();
  // An "@" in the check's review leaves only that pass; the dialogue is then
  // abandoned after the bank's first pass, when the bank is asked for.
  bool abandoned = !check_review(order);

  if (bank_details_asked()) {
    door_clear_screen();
    if (!bank_fields(order.bank, 0)) abandoned = true;
    if (abandoned) return abandon();
    bank_review(order.bank);
  }
  empty_input();
}
