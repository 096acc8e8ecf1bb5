#include "ordering/payment/card_expiry.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The number of two characters at `pos` of the date text, as atoi() reads
// them; a missing or non-numeric field gives 0.
int date_field(std::string_view date, size_t pos) {
  int value = 0;
  for (size_t i = pos; i < pos + 2 && i < date.size() && is_digit(date[i]); ++i) value = value * 10 + (date[i] - '0');
  return value;
}

}  // namespace

bool card_expiry_valid(std::string_view line, std::string_view door_date) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  if (line.size() != 4) return false;
  for (char c : line) {
    if (!is_digit(c)) return false;
  }
  int month = (line[0] - '0') * 10 + (line[1] - '0');
  int year = (line[2] - '0') * 10 + (line[3] - '0');
  if (month < 1 || month > 12) return false;
  int current_month = date_field(door_date, 0);
  int current_year = date_field(door_date, 6);
  int years_ahead = (year - current_year + 100) % 100;
  if (years_ahead >= 50) return false;  // in the past
  return years_ahead > 0 || month >= current_month;
}
