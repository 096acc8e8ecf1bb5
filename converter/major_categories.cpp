/*
 * Builds the table of major category names from MAJORCAT.DBF and answers lookups by category
 * number. load_major_categories clears every slot first, so a number no record names reads back
 * empty. It then stores each record's cleaned name, cut to 30 characters, at the slot its MAJORNUM
 * selects.
 */
#include "converter/major_categories.h"

#include "converter/source_table.h"
#include "converter/text_rules.h"

std::string remove_parenthesized(std::string_view name) {
  std::string text(name);
  // Each pass finds the first "(" that remains, so text that an erase shifts forward is searched
  // again. std::string::erase clamps the count at the end of the string, so a short tail does not
  // overrun.
  for (size_t open = text.find('('); open != std::string::npos; open = text.find('('))
    text.erase(open, 6);
  return text;
}

std::string_view major_category_name(const MajorCategories& table, long number) {
  if (number < 0 || number >= kMajorCategoryCount) return {};
  return table.names[static_cast<size_t>(number)];
}

namespace {
enum MajorField { kMajorCat, kMajorNum };
// Both fields are read as text. MAJORNUM becomes a number through integer_value.
constexpr FieldNeed kMajorNeeds[] = {{"MAJORCAT", FieldKind::Text}, {"MAJORNUM", FieldKind::Text}};
}  // namespace

bool load_major_categories(MajorCategories& table, std::string& problem) {
  for (std::string& name : table.names) name.clear();
  SourceTable source;
  // When the open fails, the slots stay cleared, so every later lookup returns an empty name.
  if (!source.open("MAJORCAT.DBF", kMajorNeeds, problem)) return false;
  for (long record = 1; record <= source.count(); ++record) {
    if (!source.read(record)) {
      problem = "Database MAJORCAT.DBF is damaged: record " + std::to_string(record) +
                " cannot be read";
      return false;
    }
    long number = integer_value(source.text(kMajorNum));
    if (number < 0 || number >= kMajorCategoryCount) continue;
    std::string name = remove_parenthesized(source.text(kMajorCat));
    // The 30-character cut is applied after the parentheses are removed, so the limit counts the
    // cleaned text.
    if (name.size() > kMajorCategoryNameMax) name.resize(kMajorCategoryNameMax);
    table.names[static_cast<size_t>(number)] = std::move(name);
  }
  return true;
}
