/*
 * Reads and writes the price-break table of QMART.PNT: two scrambled lines, each unscrambled into
 * five threshold/markup pairs of 5-character columns. Reading never fails once the file's text is
 * there, since short lines and bad columns read as 0. Writing first lays out every number in its
 * column and scrambles the lines, and only then replaces the file.
 */
#include "rules/breaks.h"

#include <vector>

#include "platform/text_file.h"
#include "rules/lines.h"
#include "rules/numbers.h"

namespace {

constexpr size_t kColumn = 5;
constexpr int kLines = 2;
// Five breaks on each line.
constexpr int kBreaksPerLine = kPriceBreaks / kLines;

}  // namespace

PriceBreakTable price_breaks_from_text(std::string_view text) {
  PriceBreakTable table;
  std::vector<std::string> lines = unscrambled_lines(text, kLines);
  for (int j = 0; j < kPriceBreaks; ++j) {
    // Break j sits on line j / 5 at offset (j % 5) * 10; e.g. j = 6 is on the second line with its
    // threshold at offset 10 and its markup at 15.
    std::string_view line = lines[j / kBreaksPerLine];
    size_t start = static_cast<size_t>(j % kBreaksPerLine) * 2 * kColumn;
    table.breaks[j].threshold = column_number(column_of(line, start, kColumn));
    table.breaks[j].markup = column_number(column_of(line, start + kColumn, kColumn));
  }
  return table;
}

std::optional<PriceBreakTable> read_price_break_file(std::string_view dos_name) {
  std::optional<std::string> text = read_text_file(dos_name);
  if (!text) return std::nullopt;
  return price_breaks_from_text(*text);
}

bool price_break_file_text(const PriceBreakTable& table, std::string& text, std::string& error) {
  std::vector<std::string> lines(kLines);
  for (int j = 0; j < kPriceBreaks; ++j) {
    std::string threshold, markup;
    std::string which = "break " + std::to_string(j + 1) + ": ";
    if (!fit_rule_number(table.breaks[j].threshold, kColumn, threshold)) {
      error = which + "the threshold does not fit in 5 characters";
      return false;
    }
    if (!fit_rule_number(table.breaks[j].markup, kColumn, markup)) {
      error = which + "the markup does not fit in 5 characters";
      return false;
    }
    // Each break adds ten characters to its line, so each full line is 50 characters long.
    lines[j / kBreaksPerLine] += threshold + markup;
  }
  return scrambled_text(lines, text, error);
}

bool write_price_break_file(std::string_view dos_name, const PriceBreakTable& table, std::string& error) {
  std::string text;
  // The short-circuit keeps the file untouched when a value does not fit or a line cannot be
  // stored scrambled.
  return price_break_file_text(table, text, error) && replace_rule_file(dos_name, text, error);
}
