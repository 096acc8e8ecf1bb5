/*
 * Opens, reads and prices records of the catalog table and its category index. A Catalog carries
 * the two handles and a record count; catalog_open fills one and catalog_close empties it. Once
 * catalog_keep_for_call has opened the shared kept catalog, later opens of any other Catalog
 * reopen its files through open_kept instead of by name. The item helpers turn a read record into
 * a price, a stock text and a listable verdict.
 */
#include "call/catalog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "call/answer_number.h"

namespace {

Catalog kept_catalog;

bool open_kept(Catalog& catalog) {
  // The index is only tried when the table reopened, and a failed index closes the table again, so
  // nothing is left open on failure.
  int table = table_open_again(kept_catalog.table);
  int index = table >= 0 ? index_open_again(kept_catalog.index) : -1;
  if (index < 0) {
    if (table >= 0) table_close(table);
    return false;
  }
  catalog.table = table;
  catalog.index = index;
  catalog.count = std::max(0L, table_count(table));
  return true;
}

}  // namespace

bool catalog_keep_for_call() {
  return catalog_open(kept_catalog);
}

const Catalog& call_catalog() { return kept_catalog; }

bool catalog_open(Catalog& catalog) {
  catalog_close(catalog);
  if (kept_catalog.table >= 0 && &catalog != &kept_catalog) return open_kept(catalog);
  int table = table_open("QMART");
  if (table < 0) return false;
  if (!table_has_catalog_layout(table)) {
    table_close(table);
    return false;
  }
  int index = index_open("QMART");
  if (index < 0) {
    table_close(table);
    return false;
  }
  catalog.table = table;
  catalog.index = index;
  catalog.count = table_count(table);
  if (catalog.count < 0) catalog.count = 0;
  return true;
}

void catalog_close(Catalog& catalog) {
  if (catalog.index >= 0) index_close(catalog.index);
  if (catalog.table >= 0) table_close(catalog.table);
  catalog = Catalog{};
}

bool catalog_read(const Catalog& catalog, long record, CatalogItem& item) {
  // Records number from 1, so 0 and negative numbers fail before any read is tried.
  if (catalog.table < 0 || record < 1 || record_read(catalog.table, record, &item) < 0) {
    std::memset(&item, 0, sizeof item);
    return false;
  }
  return true;
}

// Example: cost 10 and markup 0.25 give 10 + 2.5 = 12.5.
double unit_price(const CatalogItem& item) { return item.cost + item.cost * item.markup; }

std::string money_text(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::string stock_text(const CatalogItem& item) {
  std::string stock;
  for (size_t i = 0; i < sizeof item.quantity && item.quantity[i]; ++i) {
    if (item.quantity[i] != ' ') stock += item.quantity[i];
  }
  return stock;
}

bool stock_unlimited(const std::string& stock) { return !stock.empty() && (stock[0] == 'U' || stock[0] == 'u'); }

long stock_count(const std::string& stock) { return answer_number(stock); }

bool item_withdrawn(const CatalogItem& item) { return std::strncmp(item.category, "*DEL", 4) == 0; }

bool item_listable(const CatalogItem& item) {
  std::string stock = stock_text(item);
  return (stock_unlimited(stock) || stock_count(stock) > 0) && !item_withdrawn(item);
}

std::string category_key(const std::string& name) {
  std::string key = name;
  while (!key.empty() && (key.back() == '\n' || key.back() == '\r')) key.pop_back();
  // Example: "Books\r\n" loses both line ends, then is padded with blanks to kCategoryKeyLength,
  // or cut when longer.
  key.resize(kCategoryKeyLength, ' ');
  return key;
}
