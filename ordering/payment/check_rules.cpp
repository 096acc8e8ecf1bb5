/*
 * Validation and layout rules for typed check data, built on a few local helpers. lower, upper and
 * is_digit touch only ASCII letters and digits, equal_nocase compares without regard to case, and
 * part and last clip their slices so that no rule reads past its text. Most rules compare
 * read_as_number values of such slices rather than the characters themselves, so a slice holding
 * no leading digit reads as 0. Nothing keeps state; kStateCodes is the only shared table.
 */
#include "ordering/payment/check_rules.h"

#include <algorithm>

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool equal_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// Characters from..from+count-1 (0-based) of a text, as far as it reaches.
std::string_view part(std::string_view text, size_t from, size_t count) {
  // Without this guard substr would throw when from is past the end; part("12", 5, 3) gives an
  // empty view, which reads as 0.
  if (from >= text.size()) return {};
  return text.substr(from, count);
}

std::string_view last(std::string_view text, size_t count) {
  // Texts shorter than count come back whole: last("12", 4) is "12".
  return text.size() <= count ? text : text.substr(text.size() - count);
}

}  // namespace

long read_as_number(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long value = 0;
  for (; i < text.size() && is_digit(text[i]); ++i)
    if (value < 1000000000L) value = value * 10 + (text[i] - '0');
  return negative ? -value : value;
}

bool routing_number_ok(std::string_view nine) {
  static constexpr int kWeights[9] = {3, 7, 1, 3, 7, 1, 3, 7, 1};
  int sum = 0;
  for (size_t i = 0; i < 9; ++i) {
    // A position past the end counts as a blank, worth 0, so "1234" is weighed as 3*1+7*2+1*3+3*4
    // = 32 and is refused.
    char c = i < nine.size() ? nine[i] : ' ';
    sum += kWeights[i] * (is_digit(c) ? c - '0' : 0);
  }
  // The two-character test refuses "000000000", whose sum of 0 would otherwise pass.
  return sum % 10 == 0 && read_as_number(part(nine, 0, 2)) != 0;
}

std::string telephone_digits(std::string_view typed) {
  std::string out;
  for (char c : typed)
    if (c != ')' && c != '(' && c != '-' && c != ' ' && c != '.') out.push_back(c);
  return out;
}

bool telephone_ok(std::string_view digits) {
  if (digits.size() < 10) return false;
  // For "2125551212", characters 4 to 6 read 555 and the last four read 1212, so the number is
  // refused.
  if (read_as_number(part(digits, 3, 3)) == 555 && read_as_number(last(digits, 4)) == 1212) return false;
  if (read_as_number(part(digits, 0, 3)) == 911) return false;
  // Two ends that both read 0, as in "0000000000", are refused here as well.
  if (read_as_number(part(digits, 0, 4)) == read_as_number(last(digits, 4))) return false;
  return true;
}

bool social_security_ok(std::string_view number) {
  if (number.size() < 9) return false;
  // What is stored is the first nine characters: they must all be digits.
  for (size_t i = 0; i < 9; ++i)
    if (!is_digit(number[i])) return false;
  long area = read_as_number(part(number, 0, 3));
  // Area 0 and the ranges 627-699, 729-899 and 900 upward are refused: 626 and 728 pass, while 627
  // and 729 fail.
  if (area == 0 || (area >= 627 && area <= 699) || (area >= 729 && area <= 899) || area >= 900) return false;
  if (read_as_number(part(number, 3, 2)) == 0) return false;
  if (read_as_number(last(number, 4)) == 0) return false;
  return true;
}

bool account_number_ok(std::string_view answer, std::string_view check_number) {
  if (answer.size() < 5) return false;
  // Zeros are stripped from both ends before comparing, so "00123400" becomes "1234", which begins
  // with check number "1234" and is refused.
  std::string_view core = answer;
  while (!core.empty() && core.front() == '0') core.remove_prefix(1);
  while (!core.empty() && core.back() == '0') core.remove_suffix(1);
  // With no check number, only the length rule applies.
  if (check_number.empty()) return true;
  // A core shorter than the check number can match neither end; "0000000" strips to nothing and
  // passes.
  if (core.size() >= check_number.size()) {
    if (equal_nocase(core.substr(0, check_number.size()), check_number)) return false;
    if (equal_nocase(last(core, check_number.size()), check_number)) return false;
  }
  return true;
}

const std::array<std::string_view, 61> kStateCodes = {
    "AK", "AL", "AR", "AZ", "CA", "CO", "CT", "DC", "DE", "FL", "GA", "HI", "IA", "ID", "IL", "IN",
    "KS", "KY", "LA", "MA", "MD", "ME", "MI", "MN", "MO", "MS", "MT", "NC", "ND", "NE", "NH", "NJ",
    "NM", "NV", "NY", "OH", "OK", "OR", "PA", "RI", "SC", "SD", "TN", "TX", "UT", "VA", "VT", "WA",
    "WI", "WV", "WY", "AA", "AE", "AP", "AS", "FM", "GU", "MH", "MP", "PW", "PR"};

bool state_code_ok(std::string_view text) {
  if (text.size() < 2) return false;
  // Only the first two characters count, so a licence such as "NY123456" passes while "1NY" does
  // not.
  std::string_view two = text.substr(0, 2);
  return std::any_of(kStateCodes.begin(), kStateCodes.end(),
                     [&](std::string_view code) { return equal_nocase(code, two); });
}

void capitalise(std::string& text) {
  for (size_t i = 0; i < text.size(); ++i)
    if (i == 0 || text[i - 1] == ' ') text[i] = upper(text[i]);
}

void upper_case(std::string& text) {
  for (char& c : text) c = upper(c);
}

SplitName split_name(std::string_view name) {
  std::string words[3];
  int count = 0;
  size_t i = 0;
  // At most three words are collected; anything after the third is never read.
  while (count < 3) {
    while (i < name.size() && name[i] == ' ') ++i;
    if (i >= name.size()) break;
    size_t start = i;
    while (i < name.size() && name[i] != ' ') ++i;
    words[count++] = std::string(name.substr(start, i - start));
  }
  SplitName split;
  if (count == 1) {
    split.first = words[0];
  } else if (count == 2) {
    split.first = words[0];
    split.last = words[1];
  } else if (count == 3) {
    // With three words, the first two form the first name: "Mary Ann Jones" gives "Mary Ann" and
    // "Jones".
    split.first = words[0] + " " + words[1];
    split.last = words[2];
  }
  if (split.first.size() > 20) split.first.resize(20);
  if (split.last.size() > 20) split.last.resize(20);
  return split;
}

std::string telephone_layout(std::string_view number) {
  if (number.empty()) return "() ";
  std::string out = "(";
  // The slices are clipped rather than checked, so a short number gives a short layout: "12345"
  // gives "(123) 45-2345".
  out.append(part(number, 0, 3));
  out.append(") ");
  out.append(part(number, 3, 3));
  out.push_back('-');
  out.append(last(number, 4));
  return out;
}
