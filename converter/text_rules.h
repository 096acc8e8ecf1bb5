// Small text rules of the price-list conversion: how values are trimmed, cut
// and read as numbers the way the distributors' DOS tools read them.
#pragma once

#include <string>
#include <string_view>

// Removes trailing bytes whose value, taken as a signed 8-bit number, is below
// 33: blanks, control characters and the bytes 128 to 255.
std::string_view trim_trailing(std::string_view text);

// The first `count` characters (a shorter text is taken whole).
std::string_view first_chars(std::string_view text, size_t count);

// The text of a stored character field: its bytes up to the first NUL.
std::string_view field_text(const char* bytes, size_t width);

// True when `typed` equals the upper-case `word` once the letters a to z of
// `typed` are taken as upper case.
bool equals_ignoring_case(std::string_view typed, std::string_view word);

// The integer value of a text as C's atoi reads it: leading blanks skipped,
// an optional sign, digits up to the first non-digit; no digits give 0.
// Values too large for a long are held at the nearest limit.
long integer_value(std::string_view text);

// The decimal value of a text as C's atof reads it on DOS: leading blanks,
// an optional sign, digits with an optional point, an optional exponent.
// Text that is not a number gives 0 ("inf", "nan" and hexadecimal included);
// a value beyond the range of a double gives an infinity.
double decimal_value(std::string_view text);

// True when the whole text, blanks around it aside, is one number as
// decimal_value() reads it.
bool is_decimal_text(std::string_view text);
