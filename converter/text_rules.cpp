/*
 * Trims, cuts and reads field text the way the distributors' DOS tools do. integer_value and
 * leading_decimal scan with the same blank, sign and digit rules. decimal_value and
 * is_decimal_text both rest on leading_decimal: the first converts the characters it kept, the
 * second looks only at where they ended.
 */
#include "converter/text_rules.h"

#include <climits>
#include <cstdlib>
#include <cstring>

std::string_view trim_trailing(std::string_view text) {
  while (!text.empty() && static_cast<signed char>(text.back()) < 33) text.remove_suffix(1);
  return text;
}

std::string_view first_chars(std::string_view text, size_t count) {
  return text.substr(0, count);
}

std::string_view field_text(const char* bytes, size_t width) {
  const void* nul = std::memchr(bytes, '\0', width);
  // Without a NUL the whole width is the text.
  size_t length = nul ? static_cast<size_t>(static_cast<const char*>(nul) - bytes) : width;
  return {bytes, length};
}

bool equals_ignoring_case(std::string_view typed, std::string_view word) {
  if (typed.size() != word.size()) return false;
  for (size_t i = 0; i < typed.size(); ++i) {
    // Only `typed` is upper-cased, so a `word` with lower-case letters never matches.
    char c = typed[i] >= 'a' && typed[i] <= 'z' ? static_cast<char>(typed[i] - 'a' + 'A') : typed[i];
    if (c != word[i]) return false;
  }
  return true;
}

static bool is_blank(char c) {
  // These are the six characters that isspace accepts in the C locale.
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

static bool is_digit(char c) { return c >= '0' && c <= '9'; }

long integer_value(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long value = 0;
  for (; i < text.size() && is_digit(text[i]); ++i) {
    int digit = text[i] - '0';
    // This tests before multiplying whether value * 10 + digit would pass LONG_MAX, and then holds
    // the result at the limit of its sign.
    if (value > (LONG_MAX - digit) / 10) return negative ? LONG_MIN : LONG_MAX;
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

namespace {

// The characters of the decimal number at the start of `text` (after blanks),
// as strtod may read them, and where the number ended.  Only characters a
// decimal number may hold are taken, so strtod never sees hexadecimal, "inf"
// or "nan" spellings.  An empty number when there are no digits.
std::string leading_decimal(std::string_view text, size_t& end) {
  size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
  bool digits = false;
  while (i < text.size() && is_digit(text[i])) number += text[i++], digits = true;
  if (i < text.size() && text[i] == '.') {
    number += text[i++];
    while (i < text.size() && is_digit(text[i])) number += text[i++], digits = true;
  }
  end = i;
  // "." or "-" alone give an empty number, which decimal_value reads as 0 and is_decimal_text
  // refuses.
  if (!digits) return {};
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    size_t start = j;
    while (j < text.size() && is_digit(text[j]) && j - start < 6) exponent += text[j++];
    // "3e" and "1e+" keep no exponent and end before the 'e', so decimal_value("3e") is 3.
    if (j > start) {
      number += exponent;
      end = j;
    }
  }
  return number;
}

}  // namespace

double decimal_value(std::string_view text) {
  size_t end = 0;
  std::string number = leading_decimal(text, end);
  return number.empty() ? 0 : std::strtod(number.c_str(), nullptr);
}

bool is_decimal_text(std::string_view text) {
  size_t end = 0;
  if (leading_decimal(text, end).empty()) return false;
  while (end < text.size() && is_blank(text[end])) ++end;
  return end == text.size();
}
