#include "qmart/currency.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(Currency, SymbolsInTheCallersCharacterSet) {
  struct Case {
    const char* symbol;
    const char* international;
    const char* shown;
  } cases[] = {
      {"$", "USD ", "$"},
      {"", "", "$"},                            // the locale has none
      {nullptr, nullptr, "$"},
      {"\xC2\xA3", "GBP ", "\x9C"},             // pound: CP437 has it
      {"\xC2\xA5", "JPY ", "\x9D"},             // yen
      {"\xE2\x82\xAC", "EUR ", "EUR"},          // euro: CP437 has none
      {"kr", "SEK ", "kr"},
      {"CHF", "CHF ", "CHF"},
      {"R$ long", "BRL ", "R$ l"},              // at most four characters
      {"\xE2\x82\xB9", "", "$"},                // nothing to show at all
  };
  for (const Case& c : cases) {
    EXPECT_EQ(currency_symbol_for(c.symbol, c.international), c.shown) << (c.symbol ? c.symbol : "(null)");
  }
}

TEST(Currency, TheCLocaleHasNoSymbol) {
  ::setenv("LC_ALL", "C", 1);
  EXPECT_EQ(locale_currency_symbol(), "$");
  ::unsetenv("LC_ALL");
}

}  // namespace
