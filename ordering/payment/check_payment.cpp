/*
 * Gathers a check payment's bank and check fields into the flat set of strings the documents
 * print. Bank fields are copied as they are, while each check field goes through field_string to
 * become a std::string.
 */
#include "ordering/payment/check_payment.h"

#include "ordering/records/checks_table.h"

// The answer depends on check_settings alone, not on any order.
bool record_checks_on() { return check_recording_on(check_settings); }

CheckDocumentFields check_document_fields(const Order& order) {
  const BankData& bank = order.bank;
  const CheckRecord& check = order.check;
  CheckDocumentFields f;
  f.bank_name = bank.bank_name;
  f.bank_street = bank.bank_street;
  f.bank_city = bank.bank_city;
  f.bank_state = bank.bank_state;
  f.bank_zip = bank.bank_zip;
  f.bank_phone = bank.bank_phone;
  f.upper_aba = bank.upper_aba;
  f.lower_aba = bank.lower_aba;
  f.type_acct = field_string(check.type_acct);
  f.comp_name = field_string(check.comp_name);
  f.f_name1 = field_string(check.f_name1);
  f.l_name1 = field_string(check.l_name1);
  f.f_name2 = field_string(check.f_name2);
  f.l_name2 = field_string(check.l_name2);
  f.auth_name = field_string(check.auth_name);
  f.ck_number = field_string(check.ck_number);
  f.ck_aba = field_string(check.ck_aba);
  f.ck_acct = field_string(check.ck_acct);
  // The memo is the only value taken from the shared check settings rather than from the order.
  f.check_memo = check_settings.check_memo;
  f.ck_dlnum = field_string(check.ck_dlnum);
  f.ck_ssnum = field_string(check.ck_ssnum);
  return f;
}
