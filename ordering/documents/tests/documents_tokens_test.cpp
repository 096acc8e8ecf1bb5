/*
 * Checks the pieces a document line is built from. These are amounts and dates as printed, token
 * replacement through a TokenSource of fixed values, colour-code removal, and the stock text left
 * after an order.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ordering/documents/documents_format.h"
#include "ordering/documents/documents_tokens.h"
#include "ordering/records/order_catalog.h"

namespace {

// Amounts round to cents with thousands commas: 999.995 gives 1,000.00, and -0.001 gives 0.00 with
// no sign. A 15-digit integer part is out of range. amount_token_text right-aligns in 15
// characters and adds no blanks when longer.
TEST(DocumentsFormat, AmountsAsPrinted) {
  struct Case {
    double x;
    const char* text;
  } cases[] = {
      {-0.5, "-0.50"},
      {0, "0.00"},
      {-0.001, "0.00"},
      {999.995, "1,000.00"},
      {1234.5, "1,234.50"},
      {12345678901234.56, "12,345,678,901,234.56"},
      {-99999999999999.0, "-99,999,999,999,999.00"},
      {123456789012345.0, "**out of range**"},
      {1e300, "**out of range**"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_amount(c.x), c.text) << c.x;
  EXPECT_EQ(amount_token_text(1234.5, "$"), "     $ 1,234.50");
  EXPECT_EQ(amount_token_text(-0.5, "$").size(), 15u);
  EXPECT_EQ(amount_token_text(12345678901234.56, "$"), "$ 12,345,678,901,234.56");  // no room: no blanks
  EXPECT_EQ(amount_token_text(1, "EUR"), "       EUR 1.00");
}

TEST(DocumentsFormat, DateLayouts) {
  LocalTime day;
  day.year = 1996;
  day.month = 1;
  day.day = 5;
  const char* expected[] = {"January 05, 1996", "05 Jan 96", "01-05-96", "01/05/96", "05/01/96", "05 January 1996"};
  for (int layout = 0; layout < 6; ++layout) EXPECT_EQ(document_date(layout, day), expected[layout]);
}

// @TOTAL@ is worth 1234.5 and every other amount -0.5. Only @BREAK@ drops its line. items_out,
// when given, records each write_items call.
TokenSource source_with(std::vector<TokenValue> values, std::string* items_out = nullptr) {
  TokenSource source;
  source.values = std::move(values);
  source.write_items = [items_out] {
    if (items_out) *items_out += "ITEM LINES\n";
  };
  source.amount = [](std::string_view token) {
    AmountRequest request;
    request.value = token == "@TOTAL@" ? 1234.5 : -0.5;
    request.drop_line = token == "@BREAK@";
    return request;
  };
  source.amount_text = [](double x) { return amount_token_text(x, "$"); };
  return source;
}

TEST(DocumentTokens, FirstExactOccurrenceOnly) {
  struct Case {
    const char* line;
    const char* result;
  } cases[] = {
      {"Name: @CCNAME@ / @CCNAME@\n", "Name: JANE / @CCNAME@\n"},
      {"Name: @ccname@\n", "Name: @ccname@\n"},
      {"@TOTAL@@TOTAL@\n", "     $ 1,234.50@TOTAL@\n"},
      {"Tax @TAX@ total @total@\n", "Tax         $ -0.50 total @total@\n"},
      {"@TAXEXEMPTNO@|@TAX@|@VTAX@\n", "|        $ -0.50|        $ -0.50\n"},
      {"@@CCNAME@@\n", "@JANE@\n"},
  };
  // @@CCNAME@@ matches at the second character, leaving one @ on each side. The empty
  // @TAXEXEMPTNO@ value simply disappears.
  for (const Case& c : cases) {
    std::string line = c.line;
    EXPECT_TRUE(substitute_tokens(line, source_with({{"@TAXEXEMPTNO@", ""}, {"@CCNAME@", "JANE"}})));
    EXPECT_EQ(line, c.result) << c.line;
  }
}

TEST(DocumentTokens, TypedValuesAreNeverTakenForTokens) {
  std::string line = "@CCNAME@ @STREET@ @CITY@ @TOTAL@\n";
  TokenSource source = source_with({{"@CCNAME@", "@STREET@"}, {"@STREET@", "@TOTAL@ @CITY@"}, {"@CITY@", "@X0C"}});
  // The value "@STREET@" put in for @CCNAME@ stays text, while the line's own @STREET@ is still
  // replaced.
  ASSERT_TRUE(substitute_tokens(line, source));
  EXPECT_EQ(line, "@STREET@ @TOTAL@ @CITY@ @X0C      $ 1,234.50\n");
}

TEST(DocumentTokens, ItemsComeFirstAndBreakDropsTheLine) {
  std::string out;
  std::string line = "Items: @ITEMS@ end\n";
  ASSERT_TRUE(substitute_tokens(line, source_with({}, &out)));
  EXPECT_EQ(out, "ITEM LINES\n");
  EXPECT_EQ(line, "Items:  end\n");
  std::string with_break = "You save: @BREAK@\n";
  // A dropped line comes back empty along with false.
  EXPECT_FALSE(substitute_tokens(with_break, source_with({})));
  EXPECT_EQ(with_break, "");
}

TEST(DocumentTokens, LongLinesAndTokensAtTheLimit) {
  std::string line = std::string(171, 'x') + "@TOTAL@";  // ends at character 178
  ASSERT_TRUE(substitute_tokens(line, source_with({})));
  EXPECT_EQ(line, std::string(171, 'x') + "     $ 1,234.50");
  // Five thousand stray @ before a token do not stop it being found.
  std::string huge = std::string(5000, '@') + "@TOTAL@" + std::string(5000, 'y');
  ASSERT_TRUE(substitute_tokens(huge, source_with({})));
  EXPECT_NE(huge.find("1,234.50"), std::string::npos);
}

TEST(DocumentTokens, ColourCodesRemoved) {
  // Each "@X" goes with the next two characters, and a trailing "@X" or "@X0" goes whole.
  EXPECT_EQ(strip_colour_codes("@X0FHello @X1eWorld@X07\n"), "Hello World\n");
  EXPECT_EQ(strip_colour_codes("mail@example.com @X"), "mail@example.com ");
  EXPECT_EQ(strip_colour_codes("@X0"), "");
}

TEST(StockUpdate, StockLeftRightAligned) {
  struct Case {
    const char* on_hand;
    int ordered;
    const char* left;
  } cases[] = {
      {"    12", 3, "     9"}, {"12    ", 3, "     9"}, {"1 2", 2, "    10"}, {"U", 5, "U"},
      {"u 10", 5, "u 10"},     {"     0", 1, "    -1"}, {"abc", 2, "    -2"}, {"999999", 32767, "967232"},
      {"-99999", 32767, "-99999"},
  };
  // Stock is right-aligned in six characters, and "1 2" counts as 12. "U" and "u 10" stay as they
  // are, and "abc" less 2 gives -2. -99999 less 32767 would need seven characters, and is left
  // unchanged.
  for (const Case& c : cases) EXPECT_EQ(stock_after_order(c.on_hand, c.ordered), c.left) << c.on_hand;
}

}  // namespace
