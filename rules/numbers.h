// Numbers in the operator's rule files (QMART.STD, QMART.WGT, QMART.PNT):
// fixed columns of at most five characters, read the way the store always
// read them and written so that they read back the same.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Length of the plain decimal number at the start of `text`: optional sign,
// digits with an optional point, and an exponent only when digits follow it.
// 0 when the text does not start with one.
size_t decimal_number_length(std::string_view text);

// The characters [start, start + width) of a line, or as many as it has.
std::string_view column_of(std::string_view line, size_t start, size_t width);

// The number at the start of a column: leading white space skipped, then an
// optional sign, digits with an optional point, an optional exponent; reading
// stops at the first character that is not part of the number.  Text with no
// number (a blank column, letters) reads as 0.  "inf", "nan" and hexadecimal
// forms are not numbers here, so a damaged file cannot put a NaN into money.
double column_number(std::string_view text);

// A whole number at the start of a column, as atoi() reads it (white space,
// sign, digits).  No digits read as 0; values beyond the int range are clamped.
int column_whole_number(std::string_view text);

// A number typed by the operator in a text form: the whole token must be one
// decimal number (sign, digits, point, exponent).  False for anything else.
bool parse_rule_number(std::string_view token, double& value);

// Lays out a number in a column of `width` characters, right-aligned, in the
// shortest form that reads back as the same value.  False when the number is
// not finite or does not fit.
bool fit_rule_number(double value, size_t width, std::string& column);

// The same for a whole number.
bool fit_rule_whole_number(long value, size_t width, std::string& column);
