// The check's questions, its picture and its review.
#include "call/text_routines.h"
#include "door/door.h"
#include "ordering/order/order.h"
#include "ordering/payment/check_entry_parts.h"
#include "ordering/payment/check_rules.h"

namespace {

// A field holding only trailing blanks counts as blank, so check_fields asks it again.
template <size_t N>
bool blank(const char (&field)[N]) {
  std::string text = field_string(field);
  trim_end(text);
  return text.empty();
}

// The answer without blanks and control bytes at either end.
std::string trimmed_answer() {
  std::string text = current_answer();
  trim(text);
  return text;
}

// Run after each stored value so the picture shows it and the help area is emptied.
void stored(const Order& order) {
  clear_help_area();
  draw_check_picture(order);
}

// Asks a question with its help and the abort test; false on "@".
bool ask(std::string_view help, std::string_view prompt, int16_t max) {
  show_help(help, false);
  ask_field(prompt, max);
  return !answered_abort();
}

// The company name is stored as typed; the authorizing name is trimmed and capitalised. An "@" on
// the second question leaves the company name already set.
bool company_names(Order& order) {
  CheckRecord& rec = order.check;
  if (!ask("SCR\\HLP3", "@X0ECompany Name: (@X0C@=Abort@X0E) ", 40)) return false;
  set_field(rec.comp_name, current_answer());
  stored(order);
  if (!ask("SCR\\HLP4", "@X0EAuthorizing Name: (@X0C@=Abort@X0E) ", 40)) return false;
  std::string name = trimmed_answer();
  capitalise(name);
  set_field(rec.auth_name, name);
  stored(order);
  return true;
}

// The primary name is kept whole in auth_name, and split_name's parts go to f_name1 and l_name1.
bool personal_names(Order& order) {
  CheckRecord& rec = order.check;
  if (!ask("SCR\\HLP5", "@X0EPrimary Name: (@X0C@=Abort@X0E) ", 40)) return false;
  std::string name = trimmed_answer();
  capitalise(name);
  set_field(rec.auth_name, name);
  draw_check_picture(order);
  SplitName first = split_name(field_string(rec.auth_name));
  set_field(rec.f_name1, first.first);
  set_field(rec.l_name1, first.last);
  stored(order);

  // Repeats until the answer is Y or N in either case; this question has no abort.
  char another = 0;
  while (another != 'Y' && another != 'N') {
    show_help("SCR\\HLP6", false);
    const std::string answer = ask_field("@X0EIs there another name on the account? ", 1);
    clear_help_area();
    another = answer.empty() ? 0 : answer[0];
    if (another == 'y') another = 'Y';
    if (another == 'n') another = 'N';
  }
  // A "no" empties any second name left from an earlier pass.
  if (another == 'N') {
    set_field(rec.f_name2, "");
    set_field(rec.l_name2, "");
    return true;
  }
  if (!ask("SCR\\HLP7", "@X0ESecondary Name: (@X0C@=Abort@X0E) ", 40)) return false;
  std::string second = trimmed_answer();
  capitalise(second);
  SplitName split = split_name(second);
  set_field(rec.f_name2, split.first);
  set_field(rec.l_name2, split.last);
  stored(order);
  return true;
}

// A plain text item: trimmed, capitalised (or upper-cased), cut to `max`.
template <size_t N>
bool text_item(Order& order, char (&field)[N], std::string_view help, std::string_view prompt, int16_t max,
               bool upper) {
  if (!ask(help, prompt, max)) return false;
  std::string text = trimmed_answer();
  if (upper) upper_case(text); else capitalise(text);
  // The cut to max also applies to the field width; the zip code, for example, keeps at most 10
  // characters.
  set_field(field, text.substr(0, static_cast<size_t>(max)));
  stored(order);
  return true;
}

// A field refused text may stay in while it is asked again; an "@" puts back
// what it held before the item.
template <size_t N>
bool coded_item(Order& order, char (&field)[N], std::string_view help, std::string_view prompt, int16_t max) {
  // The item ends only when state_code_ok accepts the upper-cased text.
  std::string before = field_string(field);
  for (;;) {
    if (!ask(help, prompt, max)) {
      set_field(field, before);
      return false;
    }
    std::string text = trimmed_answer();
    upper_case(text);
    set_field(field, text.substr(0, static_cast<size_t>(max)));
    if (state_code_ok(field_string(field))) break;
    empty_input();
    clear_help_area();
    show_help("SCR\\CERR1", true);
  }
  stored(order);
  return true;
}

// Repeats until the stored phone is 10 characters long. When the item is re-asked from the review
// with a 10-character phone already stored, a refused number leaves that phone and the loop stops.
bool phone_item(Order& order) {
  CheckRecord& rec = order.check;
  do {
    empty_input();
    if (!ask("SCR\\HLP12", "@X0EEnter phone number (xxx) xxx-xxxx? (@X0C@=Abort@X0E) ", 14)) return false;
    std::string digits = telephone_digits(trimmed_answer());
    if (!telephone_ok(digits)) {
      show_help("SCR\\CERR2", true);
      clear_help_area();
      empty_input();
    } else {
      fit(digits, 10);
      upper_case(digits);
      set_field(rec.phone, digits);
      stored(order);
    }
  } while (field_string(rec.phone).size() != 10);
  return true;
}

// The stored number is trimmed first, so the size test and the restore after "@" use the trimmed
// text.
bool check_number_item(Order& order) {
  CheckRecord& rec = order.check;
  std::string number = field_string(rec.ck_number);
  trim(number);
  set_field(rec.ck_number, number);
  do {
    if (!ask("SCR\\HLP13", "@X0ECheck Number? (@X0C@=Abort@X0E) ", 6)) {
      set_field(rec.ck_number, number);  // a short number typed before the "@" does not stay
      return false;
    }
    std::string text = trimmed_answer();
    upper_case(text);
    set_field(rec.ck_number, text.substr(0, 6));
    stored(order);
  } while (field_string(rec.ck_number).size() < 3);
  return true;
}

// The answer is fitted to 9 characters before routing_number_ok tests it. A refused answer is
// never stored, and the picture is redrawn after either outcome.
bool routing_item(Order& order) {
  CheckRecord& rec = order.check;
  std::string aba = field_string(rec.ck_aba);
  trim(aba);
  set_field(rec.ck_aba, aba);
  for (;;) {
    if (!ask("SCR\\HLP14", "@X0EEnter ROUTING number? (@X0C@=Abort@X0E) ", 9)) return false;
    std::string text = trimmed_answer();
    fit(text, 9);
    bool accepted = routing_number_ok(text);
    if (!accepted) {
      clear_help_area();
      show_help("SCR\\CERR3", true);
      empty_input();
    } else {
      set_field(rec.ck_aba, text);
    }
    stored(order);
    if (accepted) return true;
  }
}

bool account_item(Order& order) {
  CheckRecord& rec = order.check;
  std::string before = field_string(rec.ck_acct);
  for (;;) {
    clear_help_area();
    if (!ask("SCR\\HLP15", "@X0EAccount Number? (@X0C@=Abort@X0E) ", 18)) {
      set_field(rec.ck_acct, before);  // a refusal emptied it; an "@" keeps the number it had
      return false;
    }
    std::string text = trimmed_answer();
    // The test also receives the check number, so an account number is judged together with it.
    bool accepted = account_number_ok(text, field_string(rec.ck_number));
    if (!accepted) {
      empty_input();
      clear_help_area();
      show_help("SCR\\CERR4", true);
      // A refused account number is stored empty, and the empty field is drawn before the question
      // is asked again.
      text.clear();
    }
    clear_help_area();
    upper_case(text);
    set_field(rec.ck_acct, text);
    draw_check_picture(order);
    if (accepted) return true;
  }
}

bool social_security_item(Order& order) {
  CheckRecord& rec = order.check;
  for (;;) {
    if (!ask("SCR\\HLP18", "@X0EEnter Social Security Number? (@X0C@=Abort@X0E) ", 11)) return false;
    std::string text = current_answer();
    // Dashes are removed first, so "123-45-6789" is tested as "123456789".
    remove_char(text, '-');
    trim(text);
    if (social_security_ok(text)) {
      fit(text, 9);
      upper_case(text);
      set_field(rec.ck_ssnum, text);
      stored(order);
      return true;
    }
    clear_help_area();
    show_help("SCR\\CERR5", true);
    empty_input();
    clear_help_area();
  }
}

bool identity_item(Order& order) {
  CheckRecord& rec = order.check;
  char kind = 0;
  while (kind != 'D' && kind != 'S') {
    empty_input();
    if (!ask("SCR\\HLP16",
             "@X0EEnter @X0FD@X0E)rivers License or @X0FS@X0E)ocial Security Number  (@X0FD/S@X0E)? "
             "(@X0C@=Abort@X0E) ",
             1))
      return false;
    clear_help_area();
    // Reads the buffer directly instead of current_answer; only D or S in either case ends the
    // loop.
    kind = door_session.door_input_buffer[0];
    if (kind == 'd') kind = 'D';
    if (kind == 's') kind = 'S';
  }
  if (kind == 'D')
    return coded_item(order, rec.ck_dlnum, "SCR\\HLP17", "@X0EEnter Drivers License? (@X0C@=Abort@X0E) ", 28);
  return social_security_item(order);
}

}  // namespace

// k picks the review item 1 to 10 to ask again. Every blank item is asked as well, in the
// numbering of the review menus. The first false return ends the pass.
bool check_fields(Order& order, int k) {
  CheckRecord& rec = order.check;
  if (order.company_check) {
    if ((blank(rec.comp_name) || k == 1) && !company_names(order)) return false;
  } else {
    if ((blank(rec.f_name1) || k == 1) && !personal_names(order)) return false;
  }
  if ((blank(rec.address) || k == 2) &&
      !text_item(order, rec.address, "SCR\\HLP8", "@X0EStreet Address? (@X0C@=Abort@X0E) ", 40, false))
    return false;
  if ((blank(rec.city) || k == 3) &&
      !text_item(order, rec.city, "SCR\\HLP9", "@X0EEnter City? (@X0C@=Abort@X0E) ", 30, false))
    return false;
  if ((blank(rec.state) || k == 4) &&
      !coded_item(order, rec.state, "SCR\\HLP10", "@X0EEnter State? (@X0C@=Abort@X0E) ", 3))
    return false;
  if ((blank(rec.zipcode) || k == 5) &&
      !text_item(order, rec.zipcode, "SCR\\HLP11", "@X0EEnter Zipcode? (@X0C@=Abort@X0E) ", 10, true))
    return false;
  if ((blank(rec.phone) || k == 6) && !phone_item(order)) return false;
  if ((blank(rec.ck_number) || k == 7) && !check_number_item(order)) return false;
  if ((blank(rec.ck_aba) || k == 8) && !routing_item(order)) return false;
  if ((blank(rec.ck_acct) || k == 9) && !account_item(order)) return false;
  // Either a driver's licence or a social security number is enough to skip this item.
  if (((blank(rec.ck_dlnum) && blank(rec.ck_ssnum)) || k == 10) && !identity_item(order)) return false;
  empty_input();
  clear_help_area();
  return true;
}

void draw_check_picture(const Order& order) {
  const CheckRecord& rec = order.check;
  const bool company_check = order.company_check;
  std::string line2, line3;
  if (company_check) {
    line2 = field_string(rec.comp_name);
    line3 = field_string(rec.auth_name);
  } else {
    line2 = field_string(rec.f_name1) + " " + field_string(rec.l_name1);
    line3 = field_string(rec.f_name2) + " " + field_string(rec.l_name2);
  }
  door_gotoxy(2, 3);
  door_puts_codes("@X1F");
  door_puts(line2);
  // Only a company check resets the colour after each name line.
  if (company_check) door_set_colour(0);
  door_gotoxy(3, 3);
  door_puts_codes("@X1F");
  door_puts(line3);
  if (company_check) door_set_colour(0);

  door_gotoxy(4, 3);
  door_puts_codes("@X1F");
  door_gotoxy(4, 3);
  door_puts(field_string(rec.address));

  std::string city = field_string(rec.city), state = field_string(rec.state), zip = field_string(rec.zipcode);
  trim_end(city);
  trim_end(state);
  trim_end(zip);
  if (!city.empty()) {
    door_gotoxy(5, 3);
    door_puts(city + ", " + state + ", " + zip);
  }
  std::string phone = field_string(rec.phone);
  trim(phone);
  if (phone.size() > 2) {
    door_gotoxy(6, 3);
    door_puts(telephone_layout(phone));
  }
  door_gotoxy(2, 64);
  door_puts(field_string(rec.ck_number));
  door_gotoxy(14, 6);
  door_puts(field_string(rec.ck_aba));
  door_gotoxy(14, 19);
  door_puts(field_string(rec.ck_acct));

  std::string licence = field_string(rec.ck_dlnum), ssn = field_string(rec.ck_ssnum);
  trim(licence);
  trim(ssn);
  if (!licence.empty()) {
    door_gotoxy(2, 36);
    door_puts(licence);
  }
  if (!ssn.empty()) {
    door_gotoxy(3, 36);
    // A 9-digit number "123456789" is drawn as "123-45-6789". Below five digits the middle part is
    // empty, and with four or fewer the last part is the whole number.
    std::string middle = ssn.size() > 3 ? ssn.substr(3, 2) : "";
    std::string last_four = ssn.size() > 4 ? ssn.substr(ssn.size() - 4) : ssn;
    door_puts(ssn.substr(0, 3) + "-" + middle + "-" + last_four);
  }
  door_set_colour(0);
}

// Repeats passes until review_choice gives 0. An aborted pass is remembered but does not end the
// review. After the review, a check payment copies the check's name, street, state, zip, phone and
// city into the customer record, even when a pass was aborted.
bool check_review(Order& order) {
  const CheckRecord& rec = order.check;
  bool left_by_abort = false;
  for (;;) {
    show_help(order.company_check ? "SCR\\CMNU1" : "SCR\\CMNU2", false);
    long n = review_choice();
    if (n == 0) break;
    if (!check_fields(order, n > 0 && n <= 10 ? static_cast<int>(n) : -1)) left_by_abort = true;
  }
  if (order.payment_choice == kPayCheck) {
    CustomerRecord& customer = order.customer;
    // A company check gives the authorizing name; a personal check gives the first and last name
    // joined by one space.
    std::string name = order.company_check ? field_string(rec.auth_name)
                                     : field_string(rec.f_name1) + " " + field_string(rec.l_name1);
    set_customer_field(customer, CustomerField::name, name);
    set_customer_field(customer, CustomerField::street, field_string(rec.address));
    set_customer_field(customer, CustomerField::state, field_string(rec.state));
    set_customer_field(customer, CustomerField::zip, field_string(rec.zipcode));
    set_customer_field(customer, CustomerField::home_phone, field_string(rec.phone));
    set_customer_field(customer, CustomerField::city, field_string(rec.city));
  }
  empty_input();
  door_clear_screen();
  // False when any review pass ended on "@".
  return !left_by_abort;
}
