// Expiry dates against the door's date text.
#include <gtest/gtest.h>

#include <string>

#include "ordering/payment/card_expiry.h"

namespace {

struct Case {
  const char* today;  // the door's MM/DD/YY
  const char* typed;
  bool valid;
};

TEST(CardExpiry, Table) {
  const Case cases[] = {
      {"12/12/26", "1226", true},   // this month
      {"12/12/26", "1126", false},  // last month
      {"12/12/26", "0127", true},
      {"12/12/26", "1227  ", true},  // trailing blanks
      {"12/12/26", "1396", false},   // month 13
      {"12/12/26", "0028", false},   // month 0
      {"12/12/26", "13", false},
      {"12/12/26", "ab99", false},
      {"12/12/26", "129", false},
      {"12/12/26", "12/28", false},
      {"12/12/26", " 1228", false},
      {"12/12/26", "12289", false},
      {"12/12/26", "", false},
      {"12/12/26", "1275", true},   // 2075
      {"12/12/26", "1276", false},  // 1976
      {"01/05/27", "1226", false},  // year rollover: last month was December
      {"01/05/27", "0127", true},
      {"12/01/99", "0100", true},   // January 2000
      {"12/01/99", "1299", true},
      {"12/01/99", "1199", false},
      {"06/30/00", "0500", false},
      {"06/30/00", "0600", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(card_expiry_valid(c.typed, c.today), c.valid) << "typed \"" << c.typed << "\" on " << c.today;
  }
}

TEST(CardExpiry, ADamagedDateTextReadsAsZero) {
  // No month or year in the door's date: every well-formed month counts from
  // year 00 on, so nothing is read outside the text.
  EXPECT_TRUE(card_expiry_valid("0101", ""));
  EXPECT_TRUE(card_expiry_valid("0101", "1"));
  EXPECT_FALSE(card_expiry_valid("1399", "xx/xx/xx"));
}

}  // namespace
