// What the order dialogue and the documents take from a check payment: the
// check entry dialogue and the checks table are in check_entry.h and
// checks_table.h; this gathers the values the documents print.
#pragma once

#include <string>

#include "ordering/order/order.h"

// True when the check-service settings ask for check orders to be recorded.
bool record_checks_on();

// The bank's and the check's fields printed by the documents' tokens.
struct CheckDocumentFields {
  std::string bank_name, bank_street, bank_city, bank_state, bank_zip, bank_phone;
  std::string upper_aba, lower_aba;
  std::string type_acct, comp_name, f_name1, l_name1, f_name2, l_name2, auth_name;
  std::string ck_number, ck_aba, ck_acct, check_memo, ck_dlnum, ck_ssnum;
};
CheckDocumentFields check_document_fields(const Order& order);
