// The bank's questions, their values on screen and their review.
#include "call/screen_file.h"
#include "call/text_routines.h"
#include "door/door.h"
#include "ordering/order/bank_data.h"
#include "ordering/payment/check_entry_parts.h"
#include "ordering/payment/check_rules.h"

namespace {

// field is a pointer to a BankData member, so bank_fields can read and write each string through
// one loop over kBankItems. max limits both the typed answer and the stored text.
struct BankItem {
  std::string BankData::*field;
  const char* help;
  const char* prompt;
  int16_t max;
};

// A 1-based item number like the review choices; its table entry is index 5. bank_fields sends it
// to bank_phone_item instead of ask_field.
constexpr int kPhoneItem = 6;

const BankItem kBankItems[8] = {
    {&BankData::bank_name, "SCR\\HLP21", "@X0EEnter name of bank? (@X0C@=Abort@X0E) ", 40},
    {&BankData::bank_street, "SCR\\HLP22", "@X0EEnter street address of bank? (@X0C@=Abort@X0E) ", 31},
    {&BankData::bank_city, "SCR\\HLP23", "@X0EEnter city bank is located in? (@X0C@=Abort@X0E) ", 16},
    {&BankData::bank_state, "SCR\\HLP24", "@X0EEnter state bank is located in? (@X0C@=Abort@X0E) ", 3},
    {&BankData::bank_zip, "SCR\\HLP25", "@X0EEnter zip code for bank? (@X0C@=Abort@X0E) ", 11},
    {&BankData::bank_phone, "SCR\\HLP26",
     "@X0EEnter phone number (xxx) xxx-xxxx? (@X0C(Enter if unknown)@X0E) ", 15},
    {&BankData::upper_aba, "SCR\\HLP27", "@X0EEnter first part of identifier? (@X0C@=Abort@X0E) ", 10},
    {&BankData::lower_aba, "SCR\\HLP28", "@X0EEnter last part of identifier? (@X0C@=Abort@X0E) ", 10},
};

// Drawn on rows 5 to 12 in the order of kBankItems; the numbers are the ones the review accepts.
const char* const kBankLabels[8] = {
    "1) Bank Name:", "2) Street Address:", "3) City:", "4) State:", "5) Zip:", "6) Bank Business Phone:",
    "7) Fractional (ex. 16-21):", "8) Fractional Second Part (ex. /1220):"};

// Each value is drawn just past its label; the phone is shown through telephone_layout.
void draw_bank_values(const BankData& bank_data) {
  door_set_colour(14);
  struct Place {
    int16_t row, col;
    std::string text;
  };
  const Place places[] = {
      {5, 15, bank_data.bank_name},  {6, 20, bank_data.bank_street},
      {7, 10, bank_data.bank_city},  {8, 11, bank_data.bank_state},
      {9, 9, bank_data.bank_zip},    {10, 25, telephone_layout(bank_data.bank_phone)},
      {11, 28, bank_data.upper_aba}, {12, 40, bank_data.lower_aba},
  };
  for (const Place& p : places) {
    door_gotoxy(p.row, p.col);
    door_puts(p.text);
  }
}

// The bank's telephone number: asked once, may stay empty, no abort.
void bank_phone_item(BankData& bank_data) {
  empty_input();
  show_help("SCR\\HLP26", false);
  door_gotoxy(23, 1);
  door_clear_eol();
  door_set_colour(15);
  door_gotoxy(23, 1);
  door_puts_codes(kBankItems[kPhoneItem - 1].prompt);
  std::string text = door_input(door_session.door_input_buffer, 15).text;
  leave_if_gone();
  capitalise(text);
  trim(text);
  std::string digits = telephone_digits(text);
  // Two or fewer digits, such as a bare Enter, leave the stored phone as it was.
  if (digits.size() <= 2) return;
  // A refused number shows the error and keeps the old value; this function does not ask again.
  if (!telephone_ok(digits)) {
    show_help("SCR\\CERR2", true);
    clear_help_area();
    empty_input();
    return;
  }
  fit(digits, 10);
  upper_case(digits);
  bank_data.bank_phone = digits;
  clear_help_area();
  draw_bank_values(bank_data);
}

}  // namespace

// k is the review's item number. An item is asked when it is empty or when it equals k, so k of 0
// or -1 asks only the empty ones. Because an unknown bank phone stays empty, it is asked again on
// every call.
bool bank_fields(BankData& bank_data, int k) {
  door_gotoxy(1, 1);
  show_screen_file("SCR\\HLP20");
  door_set_colour(15);
  for (int16_t i = 0; i < 8; ++i) {
    door_gotoxy(static_cast<int16_t>(5 + i), 1);
    door_puts(kBankLabels[i]);
  }
  door_set_colour(15);

  for (int item = 1; item <= 8; ++item) {
    const BankItem& b = kBankItems[item - 1];
    std::string& value = bank_data.*b.field;
    if (!value.empty() && k != item) continue;
    if (item == kPhoneItem) {
      bank_phone_item(bank_data);
      continue;
    }
    show_help(b.help, false);
    ask_field(b.prompt, b.max);
    // On "@" the function returns at once; the items stored earlier in this pass keep their
    // values.
    if (answered_abort()) return false;
    std::string text = current_answer();
    trim(text);
    capitalise(text);
    // The trimmed, capitalised answer is cut to the item's max, e.g. 3 characters for the state.
    value = text.substr(0, static_cast<size_t>(b.max));
    clear_help_area();
    draw_bank_values(bank_data);
  }
  return true;
}

// Repeats until review_choice gives 0. A choice outside 1 to 8 becomes -1, which asks only the
// empty items. An abort inside bank_fields only ends that pass, and the review goes on.
void bank_review(BankData& bank_data) {
  for (;;) {
    show_help("SCR\\HLP29", false);
    long n = review_choice();
    if (n == 0) break;
    bank_fields(bank_data, n > 0 && n <= 8 ? static_cast<int>(n) : -1);
  }
  empty_input();
  door_clear_screen();
}
