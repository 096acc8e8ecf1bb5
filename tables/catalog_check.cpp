#include "tables/catalog_check.h"

#include <algorithm>

#include "tables/catalog_layout.h"
#include "tables/tables.h"

namespace {

// The index key of a category line: the name without its line end, cut or
// blank-padded to the key length.
std::string category_key_of(std::string line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  line.resize(kCatalogKeyLength, ' ');
  return line;
}

std::string quoted(std::string name) {
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return "\"" + name + "\"";
}

}  // namespace

CatalogCheck check_catalog(int table, int index, const std::vector<std::string>& category_lines) {
  CatalogCheck check;
  check.records = table_count(table);
  if (check.records < 0) check.records = 0;
  // One walk of the index counts its entries and gathers its keys, once
  // each (they come in order).  A walk that goes on far beyond the records
  // is a damaged index: it stops.
  const long limit = check.records + 1000;
  std::vector<std::string> keys;
  char key[kIndexKeyBufferSize];
  long record = index_top(index, key);
  for (; record > 0 && check.entries <= limit; record = index_next(index, key)) {
    ++check.entries;
    if (record > check.records) ++check.entries_past_end;
    if (keys.empty() || keys.back().compare(0, kCatalogKeyLength, key, kCatalogKeyLength) != 0)
      keys.emplace_back(key, kCatalogKeyLength);
  }
  check.index_readable = check.entries <= limit;
  std::sort(keys.begin(), keys.end());  // in order already, unless the index is damaged
  for (const std::string& line : category_lines) {
    std::string category = category_key_of(line);
    if (category.find_first_not_of(' ') == std::string::npos) continue;  // a blank line names nothing
    ++check.categories;
    if (!std::binary_search(keys.begin(), keys.end(), category)) check.empty_categories.push_back(category);
  }
  return check;
}

std::vector<std::string> catalog_check_findings(const CatalogCheck& check) {
  std::vector<std::string> findings;
  if (!check.index_readable) {
    findings.push_back("QMART.NDX cannot be walked to its end: it is damaged");
  } else if (!check.index_agrees()) {
    std::string text = "QMART.NDX has " + std::to_string(check.entries) + " keys for the " +
                       std::to_string(check.records) + " records of QMART.DBF";
    if (check.entries_past_end > 0) text += ", " + std::to_string(check.entries_past_end) + " of them for records it lacks";
    findings.push_back(text);
  }
  if (!check.empty_categories.empty()) {
    findings.push_back(std::to_string(check.empty_categories.size()) + " of the " + std::to_string(check.categories) +
                       " categories in QMART.CAT have no items in the catalog (the first is " +
                       quoted(check.empty_categories.front()) + ")");
  }
  return findings;
}
