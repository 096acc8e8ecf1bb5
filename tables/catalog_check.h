// Whether a catalog's table, index and category list belong together: every
// record has one key and every key leads to a record, and every category in
// the list has items.  A catalog whose files were copied or replaced one at a
// time (or a build that stopped half-way) fails here; the store and the
// converter say so instead of showing empty categories.
#pragma once

#include <string>
#include <vector>

struct CatalogCheck {
  long records = 0;            // in the table
  long entries = 0;            // in the index
  long entries_past_end = 0;   // keys naming a record the table does not hold
  bool index_readable = true;  // false when a walk of the index broke off
  long categories = 0;         // in the list
  std::vector<std::string> empty_categories;  // listed, but with no key in the index

  bool index_agrees() const { return index_readable && entries == records && entries_past_end == 0; }
  bool sound() const { return index_agrees() && empty_categories.empty(); }
};

// Checks an open catalog table and index against the category list's lines
// (as QMART.CAT holds them, with or without their line ends).
CatalogCheck check_catalog(int table, int index, const std::vector<std::string>& category_lines);

// What is wrong, for the sysop, one line per finding without a line end;
// empty when the catalog is sound.
std::vector<std::string> catalog_check_findings(const CatalogCheck& check);
