// The check record: the check as the caller types it during the order, laid
// out field for field as one record of the checks table, so the table library
// copies it in one go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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
