// The rules a typed check must pass, as tables of cases.
#include <gtest/gtest.h>

#include <string>

#include "ordering/payment/check_rules.h"

namespace {

struct Case {
  const char* text;
  bool accepted;
};

TEST(CheckRules, RoutingNumbers) {
  const Case cases[] = {
      {"011000015", true},   // 3*0+7*1+1+... = 20
      {"011000016", false},  // sum 21
      {"000000000", false},  // sum 0, but the first two read as 0
      {"1234     ", false},  // 1234 padded with blanks
      {"1234", false},       // shorter texts count as blank-padded
      {"021000021", true},   // a real routing number
      {"121000358", true},
      {"121000359", false},
      {"00A000000", false},  // letters count 0; the first two read as 0
      {"0 1000015", false},  // "0 " reads as 0
      {"101000019", true},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(routing_number_ok(c.text), c.accepted) << c.text;
}

TEST(CheckRules, TelephoneNumbers) {
  const Case cases[] = {
      {"(212) 555-1234", true},
      {"555-555-1212", false},    // directory assistance
      {"212-555-1212", false},
      {"911-234-5678", false},    // emergency
      {"123-456-1234", false},    // first four equal to the last four
      {"555-1234", false},        // too short
      {"000 000 0000", false},    // first four and last four both read 0
      {"ABCDEFGHIJ", false},      // letters read as 0 on both ends
      {"312.555.0199", true},
      {"(312)5551212x", true},    // the last four are "212x": not 1212
      {"3125550199123", true},    // long numbers are cut to ten later
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(telephone_ok(telephone_digits(c.text)), c.accepted) << c.text;
  EXPECT_EQ(telephone_digits("(212) 555-1234"), "2125551234");
  EXPECT_EQ(telephone_digits(" (1). 2-3 "), "123");
}

TEST(CheckRules, SocialSecurityNumbers) {
  auto typed = [](std::string s) {
    std::string out;
    for (char c : s)
      if (c != '-') out.push_back(c);
    return out;
  };
  const Case cases[] = {
      {"123-45-6789", true}, {"650-12-3456", false}, {"000-12-3456", false}, {"123-00-4567", false},
      {"123-45-0000", false}, {"12345678", false},   {"626-12-3456", true},  {"627-12-3456", false},
      {"699-12-3456", false}, {"700-12-3456", true}, {"728-12-3456", true},  {"729-12-3456", false},
      {"899-12-3456", false}, {"900-12-3456", false}, {"999-99-9999", false}, {"001-01-0001", true},
      {"1A3-45-6789", false},  // stored as digits only
      {"12345678X", false},
  };
  for (const Case& c : cases) EXPECT_EQ(social_security_ok(typed(c.text)), c.accepted) << c.text;
}

TEST(CheckRules, AccountNumbersAgainstCheckNumber) {
  struct AccountCase {
    const char* account;
    const char* check;
    bool accepted;
  };
  const AccountCase cases[] = {
      {"00123400", "1234", false},  // begins with 1234 once the zeros go
      {"9981234", "1234", false},   // ends with 1234
      {"0012", "1234", false},      // fewer than 5 characters
      {"987654", "1234", true},
      {"12345", "1234", false},
      {"51234", "1234", false},
      {"512345", "1234", true},     // 1234 inside, neither end
      {"ab1234x", "AB1", false},    // case is ignored
      {"0000000", "1234", true},    // nothing left once zeros go
      {"123", "1234", false},
      {"4567012340", "101", true},
  };
  for (const AccountCase& c : cases)
    EXPECT_EQ(account_number_ok(c.account, c.check), c.accepted) << c.account << " / " << c.check;
}

TEST(CheckRules, StateAndLicence) {
  const Case cases[] = {
      {"NY", true},       {"ny", true},  {"AE", true},       {"AP", true},   {"PR", true},  {"pw", true},
      {"XX", false},      {"N", false},  {"", false},        {"NY123456", true}, {"Q123456", false},
      {"CAL", true},      {"C A", false}, {"1NY", false},
  };
  for (const Case& c : cases) EXPECT_EQ(state_code_ok(c.text), c.accepted) << c.text;
  for (std::string_view code : kStateCodes) EXPECT_TRUE(state_code_ok(code)) << code;
}

TEST(CheckRules, NamesSplitAndCapitalised) {
  std::string name = "mary ann jones";
  capitalise(name);
  EXPECT_EQ(name, "Mary Ann Jones");
  SplitName split = split_name(name);
  EXPECT_EQ(split.first, "Mary Ann");
  EXPECT_EQ(split.last, "Jones");

  split = split_name("Cher");
  EXPECT_EQ(split.first, "Cher");
  EXPECT_EQ(split.last, "");

  split = split_name("  John   Smith  ");
  EXPECT_EQ(split.first, "John");
  EXPECT_EQ(split.last, "Smith");

  split = split_name("A B C D E");
  EXPECT_EQ(split.first, "A B");
  EXPECT_EQ(split.last, "C");

  split = split_name(std::string(30, 'x') + " " + std::string(25, 'y'));
  EXPECT_EQ(split.first, std::string(20, 'x'));
  EXPECT_EQ(split.last, std::string(20, 'y'));

  std::string mixed = "mcDONALD o'neil";
  capitalise(mixed);
  EXPECT_EQ(mixed, "McDONALD O'neil");  // only the first letters change
}

TEST(CheckRules, NumbersAndLayouts) {
  EXPECT_EQ(read_as_number("  -12ab"), -12);
  EXPECT_EQ(read_as_number("abc"), 0);
  EXPECT_GT(read_as_number("99999999999999999999"), 0);
  EXPECT_EQ(telephone_layout("2125551234"), "(212) 555-1234");
  EXPECT_EQ(telephone_layout(""), "() ");
}

}  // namespace
