#include "tables/catalog_check.h"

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

bool has_key(int index, const std::string& key) {
  char found[kIndexKeyBufferSize];
  return index_seek(index, key.c_str(), found) > 0 && key.compare(0, kCatalogKeyLength, found, kCatalogKeyLength) == 0;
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
  // A walk that goes on far beyond the records is a damaged index: it stops.
  const long limit = check.records + 1000;
  long record = index_top(index, nullptr);
  for (; record > 0 && check.entries <= limit; record = index_next(index, nullptr)) {
    ++check.entries;
    if (record > check.records) ++check.entries_past_end;
  }
  check.index_readable = check.entries <= limit;
  for (const std::string& line : category_lines) {
    std::string key = category_key_of(line);
    if (key.find_first_not_of(' ') == std::string::npos) continue;  // a blank line names nothing
    ++check.categories;
    if (!has_key(index, key)) check.empty_categories.push_back(key);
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
