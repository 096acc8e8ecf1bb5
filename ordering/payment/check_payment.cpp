#include "ordering/payment/check_payment.h"

#include "ordering/payment/bank_data.h"
#include "ordering/records/check_record.h"
#include "ordering/records/checks_table.h"

bool record_checks_on() { return check_recording_on(check_settings); }

CheckDocumentFields check_document_fields() {
  CheckDocumentFields f;
  f.bank_name = bank_data.bank_name;
  f.bank_street = bank_data.bank_street;
  f.bank_city = bank_data.bank_city;
  f.bank_state = bank_data.bank_state;
  f.bank_zip = bank_data.bank_zip;
  f.bank_phone = bank_data.bank_phone;
  f.upper_aba = bank_data.upper_aba;
  f.lower_aba = bank_data.lower_aba;
  f.type_acct = field_string(check_record.type_acct);
  f.comp_name = field_string(check_record.comp_name);
  f.f_name1 = field_string(check_record.f_name1);
  f.l_name1 = field_string(check_record.l_name1);
  f.f_name2 = field_string(check_record.f_name2);
  f.l_name2 = field_string(check_record.l_name2);
  f.auth_name = field_string(check_record.auth_name);
  f.ck_number = field_string(check_record.ck_number);
  f.ck_aba = field_string(check_record.ck_aba);
  f.ck_acct = field_string(check_record.ck_acct);
  f.check_memo = check_settings.check_memo;
  f.ck_dlnum = field_string(check_record.ck_dlnum);
  f.ck_ssnum = field_string(check_record.ck_ssnum);
  return f;
}
