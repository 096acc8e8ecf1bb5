/*
 * Turns amounts and dates into the text that invoices and quotes print: amounts with grouped
 * digits and a sign, amount tokens right-aligned behind the currency symbol, and six date layouts.
 */
#include "ordering/documents/documents_format.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::string format_amount(double x) {
  if (!std::isfinite(x)) return "**out of range**";
  // 400 bytes holds even the largest finite double printed with %.2f, whose whole part runs past
  // 300 digits, before the length check below rejects it.
  char digits[400];
  std::snprintf(digits, sizeof digits, "%.2f", std::fabs(x));
  std::string text = digits;
  size_t point = text.find('.');
  std::string whole = text.substr(0, point);
  // Fourteen digits allow up to 99,999,999,999,999.
  if (whole.size() > 14) return "**out of range**";
  std::string grouped;
  for (size_t i = 0; i < whole.size(); ++i) {
    // A comma goes before each digit that has a multiple of three digits left after it: "1234"
    // gets one before the '2', giving "1,234".
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
    grouped += whole[i];
  }
  bool negative = x < 0 && text != "0.00";
  // round2 of a small negative amount that prints as 0.00 stays unsigned, as
  // "-0.00" on an invoice would only puzzle the caller.
  return (negative ? "-" : "") + grouped + text.substr(point);
}

std::string amount_token_text(double x, std::string_view currency_symbol) {
  std::string amount = format_amount(x);
  // The currency symbol, one blank and the amount make 15 characters: "$" with "1,234.50" gets 5
  // leading blanks. Longer text gets none and runs past 15.
  long blanks = 14 - static_cast<long>(amount.size() + currency_symbol.size());
  std::string text(blanks > 0 ? static_cast<size_t>(blanks) : 0, ' ');
  text += currency_symbol;
  text += ' ';
  text += amount;
  return text;
}

std::string document_date(int layout, const LocalTime& day) {
  // A month outside 1 to 12 prints as January; the two-digit year stays within 00 to 99 even for a
  // negative year.
  int m = day.month >= 1 && day.month <= 12 ? day.month - 1 : 0;
  int yy = ((day.year % 100) + 100) % 100;
  char text[64];
  switch (layout) {
    case 0: std::snprintf(text, sizeof text, "%s %02d, %04d", kMonths[m], day.day, day.year); break;
    case 1: std::snprintf(text, sizeof text, "%02d %s %02d", day.day, kShortMonths[m], yy); break;
    case 2: std::snprintf(text, sizeof text, "%02d-%02d-%02d", m + 1, day.day, yy); break;
    case 3: std::snprintf(text, sizeof text, "%02d/%02d/%02d", m + 1, day.day, yy); break;
    case 4: std::snprintf(text, sizeof text, "%02d/%02d/%02d", day.day, m + 1, yy); break;
    // Layout 5 and any other number outside 0 to 4 print the day, the full month name and the
    // four-digit year.
    default: std::snprintf(text, sizeof text, "%02d %s %04d", day.day, kMonths[m], day.year); break;
  }
  return text;
}
