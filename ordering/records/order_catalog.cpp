/*
 * Turns catalog records into order items and changes stock on the catalog table. read and
 * read_stock copy fields out of catalog_read. change_stock and lower_stock lock one record, read
 * it again under the lock, write the new QUANTITY and unlock. stock_after_order computes the
 * six-character QUANTITY text that change_stock receives as `after` and that lower_stock writes
 * itself.
 */
#include "ordering/records/order_catalog.h"

#include <cstdio>
#include <cstdlib>

#include "call/text_routines.h"
#include "tables/tables.h"

namespace {

// Only the first character counts: "Yes" and "y" are true, an empty field is false.
bool flag_set(const char* text) { return text[0] == 'Y' || text[0] == 'y'; }

}  // namespace

bool OrderCatalog::read(long record, OrderItem& item) {
  // Reset first so that a failed read leaves a default item.
  item = OrderItem{};
  CatalogItem record_item;
  if (!catalog_read(catalog_, record, record_item)) return false;
  item.amounts.cost = record_item.cost;
  item.amounts.markup = record_item.markup;
  item.amounts.weight = record_item.weight;
  item.amounts.taxable = flag_set(record_item.taxable);
  item.amounts.vtax = flag_set(record_item.vtax);
  item.amounts.gst = flag_set(record_item.gst);
  item.description = record_item.nomencla;
  item.stock_number = record_item.stockno;
  trim_end(item.stock_number);
  return true;
}

bool OrderCatalog::read_stock(long record, std::string& quantity, std::string& stock_number) {
  CatalogItem item;
  if (!catalog_read(catalog_, record, item)) return false;
  quantity = item.quantity;
  stock_number = item.stockno;
  trim_end(stock_number);
  return true;
}

StockChange OrderCatalog::change_stock(long record, std::string_view stock_number, std::string_view before,
                                       std::string_view after) {
  // A record number outside 1 to the table's count is reported as another item, not as a failure.
  if (catalog_.table < 0 || record < 1 || record > table_count(catalog_.table)) return StockChange::not_the_item;
  if (record_lock(catalog_.table, record) != 0) return StockChange::failed;
  CatalogItem item;
  StockChange result = StockChange::failed;
  if (record_read(catalog_.table, record, &item) >= 0) {
    std::string stockno = item.stockno;
    trim_end(stockno);
    // The stock number is compared first, and `after` before `before`, so repeating a change that
    // was already written returns `already`: with before "    10" and after "     7", the second
    // call finds "     7".
    if (stockno != stock_number) {
      result = StockChange::not_the_item;
    } else if (item.quantity == after) {
      result = StockChange::already;
    } else if (item.quantity != before) {
      result = StockChange::not_the_item;
    } else {
      // snprintf cuts `after` to the field's size and keeps it terminated.
      std::snprintf(item.quantity, sizeof item.quantity, "%s", std::string(after).c_str());
      if (record_write(catalog_.table, record, &item) == 0) result = StockChange::changed;
    }
  }
  // Every path that got the lock unlocks here, including a failed read or write.
  record_unlock(catalog_.table, record);
  return result;
}

bool OrderCatalog::lower_stock(long record, int quantity) {
  if (catalog_.table < 0 || record < 1 || record > table_count(catalog_.table)) return false;
  if (record_lock(catalog_.table, record) != 0) return false;
  CatalogItem item;
  bool ok = record_read(catalog_.table, record, &item) >= 0;
  if (ok) {
    std::string left = stock_after_order(item.quantity, quantity);
    // No write when nothing changes, as for an unlimited item.
    if (left != item.quantity) {
      std::snprintf(item.quantity, sizeof item.quantity, "%s", left.c_str());
      ok = record_write(catalog_.table, record, &item) == 0;
    }
  }
  record_unlock(catalog_.table, record);
  return ok;
}

std::string stock_after_order(std::string_view quantity_text, int ordered) {
  std::string compact(quantity_text);
  remove_char(compact, ' ');
  // Blanks are removed before the test, so "  U" is unlimited too; the original text with its
  // blanks comes back.
  if (!compact.empty() && (compact[0] == 'U' || compact[0] == 'u')) return std::string(quantity_text);
  // strtol stops at the first non-digit, so text with no number reads 0.
  long on_hand = std::strtol(compact.c_str(), nullptr, 10);
  if (on_hand > 999999) on_hand = 999999;
  if (on_hand < -99999) on_hand = -99999;
  std::string left = std::to_string(on_hand - ordered);
  // Clamping and this cap keep six characters: on hand -99999 less 1 gives "-100000", which
  // becomes "-99999".
  if (left.size() > 6) left = on_hand - ordered < 0 ? "-99999" : "999999";
  // Right-aligned: "    10" with 3 ordered gives "7", padded to "     7".
  return std::string(6 - left.size(), ' ') + left;
}
