/*
 * Turns the handling charges, shipping rules and price breaks into a commented text an operator
 * can edit, and reads such text back. rows_of cuts a form into numbered rows of words, with
 * comments and blank lines removed. Each parser checks every row and fills a fresh table, copying
 * it to the caller only when all rows pass, so a failed parse leaves the caller's table as it was
 * and sets error to a message that starts with the line number. Every number must also fit the
 * 5-character column the rule files use. The text writers print each value in its shortest form.
 */
#include "rules/text_form.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "rules/numbers.h"

namespace {

// The width of one value column in the rule files; parsed numbers must fit in it.
constexpr size_t kColumn = 5;

// line_number counts every line of the form, including blank and comment lines, so an error points
// at the line the operator sees.
struct Row {
  size_t line_number;
  std::vector<std::string_view> words;
};

// Newline is not included because rows_of has already split on it. '\r' counts as a blank, so CR
// LF lines split the same way as LF lines.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The rows of a form: comments and blank lines dropped, words split.
std::vector<Row> rows_of(std::string_view form) {
  std::vector<Row> rows;
  size_t line_number = 0;
  size_t pos = 0;
  // A form ending in a newline gives no extra empty line, because pos then equals the size and the
  // loop stops.
  while (pos < form.size()) {
    size_t end = form.find('\n', pos);
    if (end == std::string_view::npos) end = form.size();
    std::string_view line = form.substr(pos, end - pos);
    pos = end + 1;
    ++line_number;
    size_t hash = line.find('#');
    // Everything from the first # onward is a comment, even inside a word.
    if (hash != std::string_view::npos) line = line.substr(0, hash);
    Row row{line_number, {}};
    size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && is_blank(line[i])) ++i;
      size_t start = i;
      while (i < line.size() && !is_blank(line[i])) ++i;
      if (i > start) row.words.push_back(line.substr(start, i - start));
    }
    // A row with no words is dropped, but its line has already been counted.
    if (!row.words.empty()) rows.push_back(std::move(row));
  }
  return rows;
}

// Returns false so that a caller can return fail(...) directly.
bool fail(std::string& error, const Row& row, const std::string& reason) {
  error = "line " + std::to_string(row.line_number) + ": " + reason;
  return false;
}

// A number that the file can hold in one 5-character column.
bool column_value(const Row& row, std::string_view word, std::string_view what, double& value,
                  std::string& error) {
  std::string column;
  // The column text is built only to test the fit and is then dropped; value keeps the parsed
  // number.
  if (!parse_rule_number(word, value)) {
    return fail(error, row, std::string(what) + " \"" + std::string(word) + "\" is not a number");
  }
  if (!fit_rule_number(value, kColumn, column)) {
    return fail(error, row, std::string(what) + " \"" + std::string(word) + "\" does not fit in 5 characters");
  }
  return true;
}

bool whole_value(const Row& row, std::string_view word, std::string_view what, int& value,
                 std::string& error) {
  // from_chars must consume the whole word, so 1.5, 10x and out-of-range counts are all rejected,
  // and it accepts no leading plus sign.
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  std::string column;
  if (ec != std::errc() || end != word.data() + word.size()) {
    return fail(error, row, std::string(what) + " \"" + std::string(word) + "\" is not a whole number");
  }
  if (!fit_rule_whole_number(value, kColumn, column)) {
    return fail(error, row, std::string(what) + " \"" + std::string(word) + "\" does not fit in 5 characters");
  }
  return true;
}

// The row's position (1 to `count`) from its first word, marked as seen.
bool position_of(const Row& row, int count, std::vector<bool>& seen, std::string_view what,
                 int& position, std::string& error) {
  // The position is the row's first word and counts from 1, while seen is indexed from 0. With
  // count 5, a 6 fails the range check, and a second row for 3 fails as given twice.
  std::string_view word = row.words[0];
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), position);
  if (ec != std::errc() || end != word.data() + word.size() || position < 1 || position > count) {
    return fail(error, row, std::string(what) + " must be a number from 1 to " + std::to_string(count));
  }
  if (seen[position - 1]) return fail(error, row, std::string(what) + " " + std::string(word) + " is given twice");
  seen[position - 1] = true;
  return true;
}

bool same_letters(std::string_view a, std::string_view b) {
  // Lengths must match and only ASCII letters are folded, so co does not match cod.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Shortest exact form, as the file would hold it.
std::string number_text(double value) {
  // A 64-character width leaves only the shortest form to choose, and the blanks padding the
  // column on the left are cut off. A value that fit_rule_number refuses is written as 0.
  std::string column;
  if (!fit_rule_number(value, 64, column)) return "0";
  return column.substr(column.find_first_not_of(' '));
}

std::string padded(std::string text, size_t width) {
  // Longer text is kept whole. The parsers split on blanks, so an over-wide column still reads
  // back.
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// Index i names the same charge here and in handling_slot: cod, money_order, credit_card, check.
constexpr std::string_view kHandlingNames[] = {"cod", "money_order", "credit_card", "check"};

double* handling_slot(HandlingCharges& charges, size_t i) {
  double* slots[] = {&charges.cod, &charges.money_order, &charges.credit_card, &charges.check};
  // i must be less than 4, the number of slots.
  return slots[i];
}

}  // namespace

bool parse_handling_text(std::string_view form, HandlingCharges& charges, std::string& error) {
  HandlingCharges out;
  std::vector<bool> seen(std::size(kHandlingNames), false);
  for (const Row& row : rows_of(form)) {
    // which stays at the name count when no name matches, and that marks an unknown method.
    size_t which = std::size(kHandlingNames);
    for (size_t i = 0; i < std::size(kHandlingNames); ++i) {
      if (same_letters(row.words[0], kHandlingNames[i])) which = i;
    }
    if (which == std::size(kHandlingNames)) {
      return fail(error, row, "unknown payment method \"" + std::string(row.words[0]) +
                                  "\" (cod, money_order, credit_card or check)");
    }
    // The name is checked before the word count, so a row with only cod gets the word-count error.
    if (row.words.size() != 2) return fail(error, row, "expected the method and one charge");
    if (seen[which]) return fail(error, row, std::string(kHandlingNames[which]) + " is given twice");
    seen[which] = true;
    if (!column_value(row, row.words[1], "charge", *handling_slot(out, which), error)) return false;
  }
  // Methods not listed keep the values of a fresh HandlingCharges.
  charges = out;
  return true;
}

bool parse_weight_text(std::string_view form, ShippingTable& table, std::string& error) {
  ShippingTable out;
  std::vector<bool> seen(kShippingMethods, false);
  for (const Row& row : rows_of(form)) {
    int position = 0;
    if (!position_of(row, kShippingMethods, seen, "the shipping method", position, error)) return false;
    // The position is read before the word count, so a bad method number is reported first.
    if (row.words.size() != 4 && row.words.size() != 5) {
      return fail(error, row, "expected: method base included_pounds per_ounce [flat Y/N]");
    }
    ShippingRule& rule = out.rules[position - 1];
    if (!column_value(row, row.words[1], "base", rule.base, error) ||
        !whole_value(row, row.words[2], "included_pounds", rule.included_pounds, error) ||
        !column_value(row, row.words[3], "per_ounce", rule.per_ounce, error)) {
      return false;
    }
    // Without a fifth word, the rule keeps the flat value of a fresh ShippingTable. Y, yes, N and
    // no are accepted in any case.
    if (row.words.size() == 5) {
      std::string_view flat = row.words[4];
      if (same_letters(flat, "y") || same_letters(flat, "yes")) rule.flat = true;
      else if (same_letters(flat, "n") || same_letters(flat, "no")) rule.flat = false;
      else return fail(error, row, "flat must be Y or N");
    }
  }
  table = out;
  return true;
}

bool parse_price_break_text(std::string_view form, PriceBreakTable& table, std::string& error) {
  PriceBreakTable out;
  std::vector<bool> seen(kPriceBreaks, false);
  for (const Row& row : rows_of(form)) {
    int position = 0;
    if (!position_of(row, kPriceBreaks, seen, "the price break", position, error)) return false;
    // Breaks not listed keep the values of a fresh PriceBreakTable.
    if (row.words.size() != 3) return fail(error, row, "expected: break threshold markup");
    PriceBreak& entry = out.breaks[position - 1];
    if (!column_value(row, row.words[1], "threshold", entry.threshold, error) ||
        !column_value(row, row.words[2], "markup", entry.markup, error)) {
      return false;
    }
  }
  table = out;
  return true;
}

std::string handling_text(const HandlingCharges& charges) {
  std::string text =
      "# QMART.STD: fixed handling charge per payment method.\n"
      "# A charge of 0 means handling_rate x the merchandise total instead.\n"
      "# method     charge\n";
  // A copy is taken because handling_slot hands out non-const pointers.
  HandlingCharges copy = charges;
  for (size_t i = 0; i < std::size(kHandlingNames); ++i) {
    text += padded(std::string(kHandlingNames[i]), 13) + number_text(*handling_slot(copy, i)) + "\n";
  }
  return text;
}

std::string weight_text(const ShippingTable& table) {
  std::string text =
      "# QMART.WGT: shipping charge by weight, one row per shipping method\n"
      "# (its position among ship_method_1 to ship_method_5 of QMART.CNF).\n"
      "# base covers the first included_pounds; per_ounce is charged for each\n"
      "# ounce above them; flat Y charges the base whatever the weight.\n"
      "# method  base   included_pounds  per_ounce  flat\n";
  // The flat column is always written as Y or N, so reading the text back sets the flag either
  // way.
  for (int k = 0; k < kShippingMethods; ++k) {
    const ShippingRule& rule = table.rules[k];
    text += padded(std::to_string(k + 1), 10) + padded(number_text(rule.base), 7) +
            padded(std::to_string(rule.included_pounds), 17) + padded(number_text(rule.per_ounce), 11) +
            (rule.flat ? "Y" : "N") + "\n";
  }
  return text;
}

std::string price_break_text(const PriceBreakTable& table) {
  std::string text =
      "# QMART.PNT: price breaks on the dealer-cost total of an order.  The\n"
      "# largest threshold not above the cost total gives the break price:\n"
      "# cost total + markup x cost total (shown on the @BREAK@ line only).\n"
      "# A threshold of 0 is no break.\n"
      "# break  threshold  markup\n";
  // Every break is written, including zero ones, each as its position, threshold and markup.
  for (int j = 0; j < kPriceBreaks; ++j) {
    text += padded(std::to_string(j + 1), 9) + padded(number_text(table.breaks[j].threshold), 11) +
            number_text(table.breaks[j].markup) + "\n";
  }
  return text;
}
