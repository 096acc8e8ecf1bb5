// Template lines: the "@NAME@" tokens of invoices, quotes and archive copies
// replaced by the order's values, and colour codes removed for the copies
// that callers download.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct TokenValue {
  std::string_view token;  // "@CCNAME@"
  std::string value;
};

// What an amount token asks for.
struct AmountRequest {
  double value = 0;
  bool drop_line = false;  // @BREAK@ with no price break: the line disappears
};

// Everything a line's tokens can be replaced by.
struct TokenSource {
  // The text tokens, in the order they are replaced (@TAXEXEMPTNO@ through
  // @INVNO@).
  std::vector<TokenValue> values;
  // Writes the item lines to the output before the line holding @ITEMS@.
  std::function<void()> write_items;
  // Works out one amount ("@SUB_TOTAL@" ... "@TOTAL@").
  std::function<AmountRequest(std::string_view token)> amount;
  // Text an amount becomes (currency symbol and alignment).
  std::function<std::string(double)> amount_text;
};

// The amount tokens in the order they are replaced.
extern const std::vector<std::string_view> kAmountTokens;

// Replaces the first occurrence of each token in the line, written exactly
// as shown (upper case); a lower-case token stays.  Text put into the line is
// never looked at again, so a caller who types "@TOTAL@" as his street gets
// exactly that on the invoice.  Returns false when the line is to be dropped
// (an @BREAK@ line without a price break).
bool substitute_tokens(std::string& line, const TokenSource& source);

// Removes every "@X" and the two characters after it, left to right.
std::string strip_colour_codes(std::string_view line);
