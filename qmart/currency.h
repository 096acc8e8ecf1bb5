// The currency symbol the store prints with amounts.
#pragma once

#include <string>

// The symbol of the locale's monetary settings (LC_MONETARY, from the
// environment), in CP437 and at most four characters; "$" when the locale has
// none.  A symbol CP437 cannot show is replaced by the international code
// ("EUR").
std::string locale_currency_symbol();

// The same for an explicit symbol and international code (the tests).
std::string currency_symbol_for(const char* symbol, const char* international);
