/*
 * Turns QMART.WGT into a ShippingTable and back. Reading splits each unscrambled line into three
 * 5-character number columns plus a flag byte; writing fits each value into its column first and
 * stops at the first one that does not fit. Only then are the lines scrambled and the file
 * replaced. weight_table_from_text and weight_file_text work on text alone, so they can be used
 * without touching a file.
 */
#include "rules/weight.h"

#include <vector>

#include "platform/text_file.h"
#include "rules/lines.h"
#include "rules/numbers.h"

namespace {

// Width shared by the base, included-pounds and per-ounce columns, which sit at offsets 0, 5 and
// 10.
constexpr size_t kColumn = 5;
constexpr size_t kFlagColumn = 15;  // column 16, counted from 0

// Builds one method's rule from an unscrambled line, one column at a time. Only an upper- or
// lower-case Y in the flag position makes the rule flat; any other byte there leaves it off.
ShippingRule rule_from_line(std::string_view line) {
  ShippingRule rule;
  rule.base = column_number(column_of(line, 0, kColumn));
  rule.included_pounds = column_whole_number(column_of(line, kColumn, kColumn));
  rule.per_ounce = column_number(column_of(line, 2 * kColumn, kColumn));
  // The flag is the 16th data character; a line of 15 data characters (16
  // with its line end) has none and is never flat.
  rule.flat = line.size() > kFlagColumn && (line[kFlagColumn] == 'Y' || line[kFlagColumn] == 'y');
  return rule;
}

}  // namespace

ShippingTable weight_table_from_text(std::string_view text) {
  ShippingTable table;
  std::vector<std::string> lines = unscrambled_lines(text, kShippingMethods);
  // Indexing assumes unscrambled_lines returns at least kShippingMethods entries, padding short
  // input.
  for (int k = 0; k < kShippingMethods; ++k) table.rules[k] = rule_from_line(lines[k]);
  return table;
}

std::optional<ShippingTable> read_weight_file(std::string_view dos_name) {
  std::optional<std::string> text = read_text_file(dos_name);
  if (!text) return std::nullopt;
  return weight_table_from_text(*text);
}

bool weight_file_text(const ShippingTable& table, std::string& text, std::string& error) {
  std::vector<std::string> lines;
  for (int k = 0; k < kShippingMethods; ++k) {
    const ShippingRule& rule = table.rules[k];
    std::string base, included, per_ounce;
    std::string which = "method " + std::to_string(k + 1) + ": ";
    // The three fit checks run in column order, so the error names the first value that does not
    // fit, together with its 1-based method number.
    if (!fit_rule_number(rule.base, kColumn, base)) {
      error = which + "the base charge does not fit in 5 characters";
      return false;
    }
    if (!fit_rule_whole_number(rule.included_pounds, kColumn, included)) {
      error = which + "the included pounds do not fit in 5 characters";
      return false;
    }
    if (!fit_rule_number(rule.per_ounce, kColumn, per_ounce)) {
      error = which + "the charge per ounce does not fit in 5 characters";
      return false;
    }
    // The Y is appended after the three fitted columns. A rule that is not flat adds nothing, so
    // its line ends after the per-ounce column.
    lines.push_back(base + included + per_ounce + (rule.flat ? "Y" : ""));
  }
  return scrambled_text(lines, text, error);
}

bool write_weight_file(std::string_view dos_name, const ShippingTable& table, std::string& error) {
  std::string text;
  // The && short-circuits, so a value that does not fit leaves the existing file untouched.
  return weight_file_text(table, text, error) && replace_rule_file(dos_name, text, error);
}
