// The card's expiry date, typed as mmyy and checked against the door's date.
#pragma once

#include <string>
#include <string_view>

inline constexpr size_t kCardExpiryLimit = 7;

// True when the typed line is a valid expiry on the door's date text
// ("MM/DD/YY"): four digits mmyy (trailing blanks allowed), a month from 1 to
// 12, and not before the current month.  Two-digit years are read in a window
// of 50 years from the current one, so on 12/01/99 the expiry 0100 is
// January 2000 and valid.  A valid line's first four characters are the
// card_expiry to keep.
bool card_expiry_valid(std::string_view line, std::string_view door_date);
