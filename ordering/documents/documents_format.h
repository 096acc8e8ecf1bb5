// How amounts and dates are written into invoices and quotes.
#pragma once

#include <string>
#include <string_view>

#include "door/session_time.h"

// An amount: a minus sign when below 0, the whole part with a comma between
// groups of three digits, a point and two decimals ("-0.50", "1,234.50").  A
// whole part of more than 14 digits (or a value that is no number) gives
// "**out of range**".
std::string format_amount(double x);

// What an amount token becomes: the currency symbol, a blank and the amount,
// right-aligned to 15 characters by leading blanks.
std::string amount_token_text(double x, std::string_view currency_symbol);

// The date layouts of @DATE0@ to @DATE5@ (layout 0 to 5) for a day.
std::string document_date(int layout, const LocalTime& day);
