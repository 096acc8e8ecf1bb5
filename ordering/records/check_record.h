// The check record: one record of the checks table and, at the same time,
// the working copy that check entry fills during a call.  Its layout is the
// table's, field for field, so the table library copies it in one go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tables/tables.h"

inline constexpr int kCheckFieldCount = 31;

#pragma pack(push, 1)
// C fields: the text and its NUL; N fields: doubles; D fields: day numbers.
struct CheckRecord {
  char mer_id[6];
  char sub_id[6];
  double wa_id;
  double trans_id;
  int32_t entry_date;
  char type_acct[2];
  char comp_name[41];
  char f_name1[21];
  char l_name1[21];
  char f_name2[21];  // first name(s) of the second holder
  char l_name2[21];  // last name of the second holder; the table names this field F_NAME2 too
  char address[41];
  char city[31];
  char state[4];
  char zipcode[11];
  char phone[11];
  char auth_name[41];
  int32_t ck_date;
  char ck_number[7];
  double ck_amnt;
  char ck_aba[10];
  char ck_acct[19];
  char ck_memo[41];
  char ck_dlnum[29];
  char ck_ssnum[10];
  char ck_verify[2];
  char ck_guar[2];
  double wa_card;
  char entered_by[4];
  char sys1[5];
  char sys2[5];
};
#pragma pack(pop)

// The table's 31 field definitions, in order (the tenth and eleventh both
// named F_NAME2, as the check service expects).
const FieldDef* check_field_definitions();

// The record of this call, and the flags of check entry.
extern CheckRecord check_record;
extern int16_t company_check;  // 1: a company check; 0: a personal one
extern int16_t check_abort;    // set when the caller answered "@"

// The order total as the documents last worked it out for @TOTAL@; the
// checks table takes it as the check's amount.
extern double last_order_total;

// Texts empty, numbers 0.
void clear_check_record(CheckRecord& record);

// A C field as text (up to its NUL) and stored from text (cut to the field).
template <size_t N>
std::string field_string(const char (&field)[N]) {
  size_t n = 0;
  while (n < N && field[n] != 0) ++n;
  return std::string(field, n);
}
template <size_t N>
void set_field(char (&field)[N], std::string_view text) {
  size_t n = text.size() < N - 1 ? text.size() : N - 1;
  for (size_t i = 0; i < n; ++i) field[i] = text[i];
  for (size_t i = n; i < N; ++i) field[i] = 0;
}
