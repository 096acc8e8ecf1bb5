// The rules a typed check must pass, and the small text rules of check
// entry.  Pure functions over texts, so each rule can be tried on its own.
#pragma once

#include <array>
#include <string>
#include <string_view>

// The leading decimal digits of a text (leading blanks and a sign allowed),
// as a number; a text without leading digits reads as 0.  Never overflows.
long read_as_number(std::string_view text);

// Routing number: the nine characters (a blank or other non-digit counts 0)
// weighted 3 7 1 3 7 1 3 7 1 must sum to a multiple of 10, and the first two
// characters must not read as 0.  Texts shorter than nine count as padded
// with blanks.
bool routing_number_ok(std::string_view nine);

// The number with every ")", "(", "-", blank and "." removed.
std::string telephone_digits(std::string_view typed);

// The telephone rule on a number already cleaned by telephone_digits():
// refused when characters 4-6 read 555 and the last four 1212 (directory
// assistance), when it begins with 911, when it has fewer than 10
// characters, or when its first four and last four read as the same number.
bool telephone_ok(std::string_view digits);

// The social security rule on a number with its dashes removed and trimmed.
bool social_security_ok(std::string_view number);

// The account rule: refused when the answer has fewer than 5 characters, or
// when, stripped of leading and trailing "0"s, it begins with the check
// number, or ends with it (when at least as long), compared without regard
// to case.
bool account_number_ok(std::string_view answer, std::string_view check_number);

// The 61 codes accepted for a state and for a driver's licence's first two
// characters.
extern const std::array<std::string_view, 61> kStateCodes;

// True when the text's first two characters are one of kStateCodes (case
// ignored).
bool state_code_ok(std::string_view text);

// Upper-cases the first character and every character after a blank.
void capitalise(std::string& text);

// Upper-cases every letter a-z.
void upper_case(std::string& text);

// A name split at runs of blanks: one word gives first names only; two give
// first and last; three or more give "first second" and the third (further
// words are dropped).  Each part is cut to 20 characters.
struct SplitName {
  std::string first;
  std::string last;
};
SplitName split_name(std::string_view name);

// "(xxx) xxx-xxxx" from a stored telephone number: "(" + its first three
// characters + ") " + characters 4 to 6 + "-" + its last four; an empty
// number gives "() ".
std::string telephone_layout(std::string_view number);
