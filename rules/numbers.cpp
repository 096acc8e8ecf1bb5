/*
 * Reads and writes the fixed-width number columns of the rule files. decimal_number_length finds
 * how much of a text is a plain decimal number. column_number and parse_rule_number both convert
 * that span with convert: the first leniently for file columns, the second strictly for operator
 * input. fit_rule_number and fit_rule_whole_number lay values out right-aligned in a column of a
 * given width.
 */
#include "rules/numbers.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}


// Converts a span that decimal_number_length() accepted.  Out-of-range values read as 0.
double convert(std::string_view number) {
  bool negative = false;
  // The sign is removed here because std::from_chars for double accepts a leading minus but not a
  // plus.
  if (!number.empty() && (number[0] == '+' || number[0] == '-')) {
    negative = number[0] == '-';
    number.remove_prefix(1);
  }
  double value = 0;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) return 0;
  return negative ? -value : value;
}

}  // namespace

size_t decimal_number_length(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  }
  // A sign or point with no digits, such as "-.", is not a number.
  if (digits == 0) return 0;
  // An exponent counts only when digits follow it ("5e" reads as 5).
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && is_digit(text[j])) {
      while (j < text.size() && is_digit(text[j])) ++j;
      // e.g. "1.5e3x" gives length 5, while "1.5e" gives 3 because no digit follows the e.
      i = j;
    }
  }
  return i;
}

std::string_view column_of(std::string_view line, size_t start, size_t width) {
  // A start past the end of a short or missing line gives an empty column, which reads as 0.
  if (start >= line.size()) return {};
  return line.substr(start, width);
}

double column_number(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && is_space(text[i])) ++i;
  text.remove_prefix(i);
  size_t n = decimal_number_length(text);
  return n == 0 ? 0 : convert(text.substr(0, n));
}

int column_whole_number(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && is_space(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && is_digit(text[i]); ++i) {
    value = value * 10 + (text[i] - '0');
    // Capping at INT_MAX + 1 inside the loop keeps long digit runs from overflowing long long and
    // still lets INT_MIN be read exactly.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  if (value < INT_MIN) value = INT_MIN;
  return static_cast<int>(value);
}

bool parse_rule_number(std::string_view token, double& value) {
  size_t n = decimal_number_length(token);
  if (n == 0 || n != token.size()) return false;
  double v = convert(token);
  if (v == 0) {
    // convert() gives 0 for out-of-range values too: accept only a real zero.
    for (char c : token) {
      // Digits after an exponent do not matter: "0e5" is a real zero, but "1e-999" is refused
      // because its 1 shows it was not.
      if (c == 'e' || c == 'E') break;
      if (c >= '1' && c <= '9') return false;
    }
  }
  value = v;
  return true;
}

bool fit_rule_number(double value, size_t width, std::string& column) {
  if (!std::isfinite(value)) return false;
  char buffer[64];
  // With no format given, to_chars writes the shortest text that reads back as the same double.
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc()) return false;
  std::string text(buffer, end);
  // "0.05" also reads as ".05", which saves a column.
  if (text.size() > width) {
    // Only a text that is too wide is shortened; e.g. 0.0625 prints as "0.0625" (6 characters) and
    // becomes ".0625", which fits width 5.
    if (text.rfind("0.", 0) == 0) text.erase(0, 1);
    else if (text.rfind("-0.", 0) == 0) text.erase(1, 1);
  }
  if (text.size() > width) return false;
  column.assign(width - text.size(), ' ');
  column += text;
  return true;
}

bool fit_rule_whole_number(long value, size_t width, std::string& column) {
  std::string text = std::to_string(value);
  if (text.size() > width) return false;
  column.assign(width - text.size(), ' ');
  column += text;
  return true;
}
