/*
 * Converts calendar dates to and from day numbers, in three forms: year, month and day as
 * integers; the eight "YYYYMMDD" bytes of a D field; and typed month/day/year text. The field and
 * text readers check the date with date_is_valid before day_from_date turns it into a day number.
 */
#include "tables/day_number.h"

#include <cstring>

#include "tables/tables.h"

namespace {

bool is_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Indexes days[m - 1], so m must be 1 to 12; date_is_valid checks the month before calling this.
  return m == 2 && is_leap(y) ? 29 : days[m - 1];
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads 1 to `max` digits at text[*pos]; returns -1 when there are none.
int read_number(const char* text, int* pos, int max) {
  int value = 0, digits = 0;
  while (digits < max && is_digit(text[*pos])) {
    value = value * 10 + (text[*pos] - '0');
    ++*pos;
    ++digits;
  }
  return digits ? value : -1;
}

bool is_separator(char c) { return c == '/' || c == '-' || c == '.'; }

}  // namespace

bool date_is_valid(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= days_in_month(year, month);
}

long day_from_date(int year, int month, int day) {
  // a is 1 for January and February, so the year is counted from March and the leap day falls at
  // its end. For example, 2000-01-01 gives a=1, y=6799 and m=10, which comes to 2451545.
  long a = (14 - month) / 12;
  long y = year + 4800 - a;
  long m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

bool day_to_date(long day, int* year, int* month, int* day_of_month) {
  // Day numbers of 0 or below are refused, since 0 is the blank date.
  if (day <= 0) return false;
  long a = day + 32044;
  long b = (4 * a + 3) / 146097;
  long c = a - 146097 * b / 4;
  long d = (4 * c + 3) / 1461;
  long e = c - 1461 * d / 4;
  // m counts months from March, and m / 10 is 1 only for January and February, which also moves
  // the year forward by one.
  long m = (5 * e + 2) / 153;
  *day_of_month = static_cast<int>(e - (153 * m + 2) / 5 + 1);
  *month = static_cast<int>(m + 3 - 12 * (m / 10));
  *year = static_cast<int>(100 * b + d - 4800 + m / 10);
  return true;
}

long day_from_field(const char* bytes8) {
  int value[3] = {0, 0, 0};
  static const int widths[3] = {4, 2, 2};
  int pos = 0;
  for (int part = 0; part < 3; ++part) {
    for (int i = 0; i < widths[part]; ++i, ++pos) {
      // Any non-digit, including the blanks of an empty field, gives the blank date 0.
      if (!is_digit(bytes8[pos])) return 0;
      value[part] = value[part] * 10 + (bytes8[pos] - '0');
    }
  }
  if (!date_is_valid(value[0], value[1], value[2])) return 0;
  return day_from_date(value[0], value[1], value[2]);
}

bool day_to_field(long day, char* bytes8) {
  std::memset(bytes8, ' ', 8);
  if (day == 0) return true;
  int y, m, d;
  // day_to_date sets no upper bound, so this check keeps the year to four digits.
  if (!day_to_date(day, &y, &m, &d) || y < 1 || y > 9999) return false;
  int digits[8] = {y / 1000, y / 100 % 10, y / 10 % 10, y % 10, m / 10, m % 10, d / 10, d % 10};
  for (int i = 0; i < 8; ++i) bytes8[i] = static_cast<char>('0' + digits[i]);
  return true;
}

// Two-digit years: 80-99 are 1980-1999 and 00-79 are 2000-2079.  The store's
// call date carries the year modulo 100, so reading every two-digit year as
// 19YY would date this century's checks in the 1900s.
long date_to_day(const char* text) {
  if (!text) return -1;
  int pos = 0;
  while (text[pos] == ' ') ++pos;
  // Empty or all-blank text is the blank date 0, while malformed text gives -1.
  if (text[pos] == '\0') return 0;
  int month = read_number(text, &pos, 2);
  if (month < 0 || !is_separator(text[pos++])) return -1;
  int day = read_number(text, &pos, 2);
  if (day < 0 || !is_separator(text[pos++])) return -1;
  int start = pos;
  int year = read_number(text, &pos, 4);
  // The year must have exactly two or four digits, so three digits fail. For example, "1/5/24"
  // becomes 2024-01-05.
  int year_digits = pos - start;
  if (year < 0 || (year_digits != 2 && year_digits != 4)) return -1;
  while (text[pos] == ' ') ++pos;
  if (text[pos] != '\0') return -1;
  if (year_digits == 2) year += year < 80 ? 2000 : 1900;
  if (!date_is_valid(year, month, day)) return -1;
  return day_from_date(year, month, day);
}
