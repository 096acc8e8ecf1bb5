// Card numbers: digits, the check digit, the type table with its
// refinements, the refused-card list and the dashed layout.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ordering/payment/card_check.h"
#include "ordering/payment/card_config.h"

namespace {

// Completes a number with its Luhn check digit, computed the usual way from
// the right so that the table below can name any prefix and length.
std::string luhn(std::string body) {
  // Tries the ten final digits in turn and returns the first whose Luhn sum is a multiple of 10.
  for (char d = '0'; d <= '9'; ++d) {
    std::string number = body + d;
    int sum = 0;
    bool twice = false;
    for (auto it = number.rbegin(); it != number.rend(); ++it) {
      int v = *it - '0';
      // Every second digit from the right is doubled, and a two-digit product loses 9: 8 becomes
      // 16, then 7.
      if (twice) v = v * 2 > 9 ? v * 2 - 9 : v * 2;
      sum += v;
      twice = !twice;
    }
    if (sum % 10 == 0) return number;
  }
  // Reached only when no final digit completes the sum.
  return body;
}

// `body` padded with zeros to n - 1 digits, then its check digit.
std::string card(std::string body, size_t n) {
  // card("4", 16) pads "4" with zeros to fifteen characters, then appends its check digit, giving
  // a valid 16-digit number that begins with 4.
  body.resize(n - 1, '0');
  return luhn(body);
}

// One row of the type table: the typed entry, the expected card_type code and the expected
// card_type_name.
struct TypeCase {
  std::string entry;
  int code;
  std::string name;
};

// Lets gtest print a failing row as its quoted entry.
void PrintTo(const TypeCase& c, std::ostream* out) { *out << '"' << c.entry << '"'; }

class CardTypeTable : public ::testing::TestWithParam<TypeCase> {};

// An empty refused list is passed, so every row is expected to come back checked, even the invalid
// numbers; only the type and the name differ between rows.
TEST_P(CardTypeTable, ClassifiesTheTypedNumber) {
  const TypeCase& c = GetParam();
  RefusedCards none;
  CardFields fields;
  EXPECT_EQ(card_check(fields, c.entry, &none), CardCheck::checked);
  EXPECT_EQ(fields.card_type, c.code) << c.entry;
  EXPECT_EQ(fields.card_type_name, c.name) << c.entry;
}

// Expected names keep the trailing blanks of the table's text. Code 0 with an empty name comes
// from a valid number at a length its type does not allow, for example Visa with 15 digits. Code 0
// with "Invalid Number" comes from a failed check digit or from no usable digits at all.
INSTANTIATE_TEST_SUITE_P(
    Cards, CardTypeTable,
    ::testing::Values(
        // Visa: 13 or 16 digits only; blanks and dashes between groups.
        TypeCase{"4111111111111111", 4, "Visa "}, TypeCase{"4111 1111 1111 1111", 4, "Visa "},
        TypeCase{"4111-1111-1111-1111", 4, "Visa "}, TypeCase{"4222222222222", 4, "Visa "},
        TypeCase{card("4", 15), 0, ""}, TypeCase{card("4", 19), 0, ""},
        TypeCase{card("4968", 16), 4968, "BankCard"}, TypeCase{card("4968", 13), 4, "Visa "},
        // MasterCard: 16 digits only.
        TypeCase{"5555555555554444", 5, "MasterCard "}, TypeCase{card("5", 15), 0, ""},
        TypeCase{card("5610", 16), 5610, "BankCard"},
        // First digit 3, refined in table order, a later match winning.
        TypeCase{"378282246310005", 37, "American Express "}, TypeCase{card("37", 16), 3, ""},
        TypeCase{"30569309025904", 30, "Diners Ancillary "}, TypeCase{card("3095", 16), 30, "Diners Ancillary "},
        TypeCase{card("36", 14), 36, "Diners Club "}, TypeCase{card("36", 16), 3, ""},
        TypeCase{"38520000023237", 38, "Diners Club "},
        TypeCase{luhn("3890123456789"), 389, "Carte Blanche "}, TypeCase{card("389", 10), 389, "Carte Blanche "},
        TypeCase{card("389", 9), 3, ""}, TypeCase{card("32", 16), 3, ""},
        // J C B ranges, at their edges, whatever the length.
        TypeCase{card("3088", 16), 3088, "J C B"}, TypeCase{card("3094", 16), 3094, "J C B"},
        TypeCase{card("3096", 15), 3096, "J C B"}, TypeCase{card("3102", 16), 3102, "J C B"},
        TypeCase{card("3112", 16), 3112, "J C B"}, TypeCase{card("3120", 16), 3120, "J C B"},
        TypeCase{card("3158", 16), 3158, "J C B"}, TypeCase{card("3159", 16), 3159, "J C B"},
        TypeCase{card("3337", 16), 3337, "J C B"}, TypeCase{card("3349", 16), 3349, "J C B"},
        TypeCase{"3530111333300000", 3530, "J C B"}, TypeCase{card("3589", 16), 3589, "J C B"},
        TypeCase{card("3087", 16), 30, "Diners Ancillary "}, TypeCase{card("3121", 16), 3, ""},
        TypeCase{card("3336", 16), 3, ""}, TypeCase{card("3350", 16), 3, ""},
        TypeCase{card("3527", 16), 3, ""}, TypeCase{card("3590", 16), 3, ""},
        // Discover at any length; other 6s, 9s and the plain first digits.
        TypeCase{"6011111111111117", 6011, "Discover "}, TypeCase{card("6011", 5), 6011, "Discover "},
        TypeCase{card("65", 16), 6, ""}, TypeCase{card("9", 10), 9, "Carte Blanche "}, TypeCase{card("9", 9), 9, ""},
        TypeCase{card("1", 16), 1, ""}, TypeCase{card("2", 16), 2, ""}, TypeCase{card("7", 16), 7, ""},
        TypeCase{card("8", 16), 8, ""},
        // Wrong check digits and nonsense.
        TypeCase{"4111111111111112", 0, "Invalid Number"}, TypeCase{"378282246310006", 0, "Invalid Number"},
        TypeCase{"", 0, "Invalid Number"}, TypeCase{"     ", 0, "Invalid Number"},
        TypeCase{"ABCDEFGHIJ", 0, "Invalid Number"}, TypeCase{"----", 0, "Invalid Number"},
        // More than 19 digits is never cut down to a shorter valid number.
        TypeCase{card("9", 19) + std::string(21, '0'), 0, "Invalid Number"},
        TypeCase{std::string(40, '0'), 0, "Invalid Number"}));

TEST(CardCheck, KeepsTheEntryAndItsDigits) {
  RefusedCards none;
  CardFields fields;
  card_check(fields, "4111 1111 1111 1111 and then some more text", &none);
  // card_entry is expected to stop after the last digit group, without the trailing words, while
  // card_number keeps only the digits.
  EXPECT_EQ(fields.card_entry, "4111 1111 1111 1111");
  EXPECT_EQ(fields.card_number, "4111111111111111");
  EXPECT_EQ(fields.card_type, 4);

  // A second check replaces everything the first one set.
  card_check(fields, "x", &none);
  EXPECT_EQ(fields.card_number, "");
  EXPECT_EQ(fields.card_type, 0);
  EXPECT_EQ(fields.card_type_name, "Invalid Number");
}

TEST(CardCheck, LettersBetweenDigitsAreDropped) {
  RefusedCards none;
  CardFields fields;
  card_check(fields, "4111x1111y1111z1111", &none);
  EXPECT_EQ(fields.card_number, "4111111111111111");
  EXPECT_EQ(fields.card_type, 4);
}

TEST(CardRefusedList, ListedPrefixesRefuseWhateverTheCheckDigit) {
  // Three entries remain, "411111111111", "5555" and "abc"; the line of blanks and a tab refuses
  // nothing.
  RefusedCards list = refused_cards_from_text("411111111111\n\n   \t\n5555 \t\r\nabc\n");
  ASSERT_EQ(list.entries.size(), 3u);  // blank lines refuse nothing
  CardFields fields;
  EXPECT_EQ(card_check(fields, "4111111111111111", &list), CardCheck::refused);
  // This number fails its check digit, yet it is still reported as refused because its prefix is
  // listed.
  EXPECT_EQ(card_check(fields, "4111 1111 1111 1112", &list), CardCheck::refused);
  EXPECT_EQ(card_check(fields, "5555555555554444", &list), CardCheck::refused);
  // "4222222222222" shares only its first "4" with the 12-digit entry, so it passes and is typed
  // as Visa, code 4.
  EXPECT_EQ(card_check(fields, "4222222222222", &list), CardCheck::checked);
  EXPECT_EQ(fields.card_type, 4);
  // Only the start of the number counts.
  EXPECT_EQ(card_check(fields, "4555555555555", &list), CardCheck::checked);
}

TEST(CardRefusedList, AnOverlongLineIsOneEntryNotSeveral) {
  // Split into 79-character pieces, this line would leave a lone "4" that
  // refuses every Visa card.
  std::string text = std::string(79, '9') + "4\n";
  RefusedCards list = refused_cards_from_text(text);
  ASSERT_EQ(list.entries.size(), 1u);
  // The single 80-character entry is not a prefix of a 16-digit number, so the Visa number is not
  // refused.
  EXPECT_FALSE(card_is_refused(list, "4111111111111111"));
}

TEST(CardRefusedList, MissingListAcceptsNoCard) {
  CardFields fields;
  // A null list gives no_list: the digits are still stored, but the type stays 0.
  EXPECT_EQ(card_check(fields, "4111111111111111", nullptr), CardCheck::no_list);
  EXPECT_EQ(fields.card_type, 0);
  EXPECT_EQ(fields.card_number, "4111111111111111");
}

TEST(CardRefusedList, ReadsTheFileWithoutRegardToCaseInItsName) {
  namespace fs = std::filesystem;
  // A per-process directory name keeps concurrent runs of this test apart.
  fs::path dir = fs::temp_directory_path() / ("qm_trashcan_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // Before the file exists, the reader returns an empty optional.
  EXPECT_FALSE(read_refused_cards((dir / "trashcan").string()));
  // The file is written as "TRASHCAN" and read as "trashcan", with CRLF endings, a trailing blank
  // and a Ctrl-Z byte placed before the last line.
  std::ofstream(dir / "TRASHCAN", std::ios::binary) << "5610\r\n4111111111111111 \r\n\x1a" "4222\r\n";
  std::optional<RefusedCards> list = read_refused_cards((dir / "trashcan").string());
  ASSERT_TRUE(list);
  EXPECT_TRUE(card_is_refused(*list, "5610000000000000"));
  EXPECT_TRUE(card_is_refused(*list, "4111111111111111"));
  EXPECT_FALSE(card_is_refused(*list, "4222222222222"));  // after Ctrl-Z: end of text
  fs::remove_all(dir);
}

TEST(CardNumberDashed, LaysOutEvenAndOddLengths) {
  struct Case {
    std::string digits, dashed;
  } cases[] = {
      {"1234567890123456", "1234-5678-9012-3456"}, {"12345678901234", "1234-5678-9012-34"},
      {"123456789012345", "1234-567-890-12345"},   {"1234567890123", "1234-567-890-123"},
      {"1234567890123456789", "1234-567-890-123-456-789"}, {"123456789012345678", "1234-5678-9012-3456-78"},
      {"1234567", "1234-567"}, {"12345", "1234-5"}, {"1234", "1234"}, {"123", "123"}, {"", ""},
  };
  // Even lengths are cut every four digits. Odd lengths start with four and continue in threes,
  // with the 15-digit case ending in a group of five, as the table shows.
  for (const Case& c : cases) EXPECT_EQ(card_number_dashed(c.digits), c.dashed) << c.digits;
}

TEST(CardAcceptance, EachTypeAnswersToItsSwitchAndJcbToNone) {
  QmartConfig all;
  // Every accept switch is set at once, so the test starts from full acceptance.
  all.accept_visa = all.accept_american_express = all.accept_mastercard = all.accept_diners_ancillary =
      all.accept_diners_club = all.accept_carte_blanche = all.accept_discover = all.accept_bankcard = true;
  CardAcceptance yes = card_acceptance_from(all);
  for (int code : {30, 36, 38, 37, 389, 9, 4, 5, 6011, 4968, 5610}) EXPECT_TRUE(card_type_accepted(code, yes)) << code;
  // Even with every switch on, plain first-digit codes and J C B codes are refused, because no
  // switch answers for them.
  for (int code : {0, 1, 2, 3, 6, 7, 8, 3088, 3530, 3589}) EXPECT_FALSE(card_type_accepted(code, yes)) << code;

  struct Case {
    int code;
    bool QmartConfig::*flag;
  } cases[] = {
      {30, &QmartConfig::accept_diners_ancillary}, {36, &QmartConfig::accept_diners_club},
      {38, &QmartConfig::accept_diners_club},      {37, &QmartConfig::accept_american_express},
      {389, &QmartConfig::accept_carte_blanche},   {9, &QmartConfig::accept_carte_blanche},
      {4, &QmartConfig::accept_visa},              {5, &QmartConfig::accept_mastercard},
      {6011, &QmartConfig::accept_discover},       {4968, &QmartConfig::accept_bankcard},
      {5610, &QmartConfig::accept_bankcard},
  };
  // Each case copies the all-on config and clears one member through a pointer-to-member, showing
  // that this switch alone is enough to refuse its code.
  for (const Case& c : cases) {
    QmartConfig one = all;
    one.*c.flag = false;
    EXPECT_FALSE(card_type_accepted(c.code, card_acceptance_from(one))) << c.code;
  }
}

TEST(CardDialogueTexts, TriesCountDownAndMaskEchoes) {
  // The count shown is 4 minus the tries used: 0 gives 4 remaining and 4 gives 0.
  EXPECT_EQ(card_tries_message(0), "Error! Invalid Number (4) tries remaining!");
  EXPECT_EQ(card_tries_message(4), "Error! Invalid Number (0) tries remaining!");
  // Masked input is echoed as byte 0xF9; unmasked input gets '\0'.
  EXPECT_EQ(card_echo_char(true), static_cast<char>(0xF9));
  EXPECT_EQ(card_echo_char(false), '\0');
}

}  // namespace
