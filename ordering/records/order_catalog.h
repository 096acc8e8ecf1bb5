// The catalog as an order reads it (prices, weights, tax flags, descriptions,
// stock numbers), and the stock update of a confirmed order.
#pragma once

#include <string>
#include <string_view>

#include "call/catalog.h"
#include "rules/amounts.h"

struct OrderItem {
  AmountItem amounts;        // cost, markup, weight and tax flags (quantity not set)
  std::string description;   // NOMENCLA, blanks kept
  std::string stock_number;  // STOCKNO, trailing blanks removed
};

enum class StockChange {
  changed,
  already,      // the record already held the stock after the change
  not_the_item, // the record holds another item, or another stock (the catalog was replaced or edited)
  failed,       // the record could not be locked, read or written
};

class OrderCatalog {
 public:
  OrderCatalog() = default;
  ~OrderCatalog() { close(); }
  OrderCatalog(const OrderCatalog&) = delete;
  OrderCatalog& operator=(const OrderCatalog&) = delete;

  bool open() { return catalog_open(catalog_); }
  void close() { catalog_close(catalog_); }
  bool is_open() const { return catalog_.table >= 0; }

  // Reads a record; false when it cannot be read (the item is then left out).
  bool read(long record, OrderItem& item);

  // The record's QUANTITY (as stored, blanks kept) and STOCKNO (trailing
  // blanks removed); false when it cannot be read.
  bool read_stock(long record, std::string& quantity, std::string& stock_number);

  // Under the record's lock: a record that still holds `stock_number` and
  // the QUANTITY `before` gets `after`.  Applying the same change twice
  // leaves the stock as once: a record already at `after` is left alone.
  // `before` and `after` come from read_stock() and stock_after_order(), by
  // a node that holds the order lock, so no other order moved the stock.
  StockChange change_stock(long record, std::string_view stock_number, std::string_view before,
                           std::string_view after);

  // Lowers the stock of a record by `quantity`, holding the record's lock
  // from the read to the write so that orders on other nodes are never lost.
  // An unlimited item (QUANTITY beginning with U) is left alone.  False when
  // the record could not be locked, read or written.
  bool lower_stock(long record, int quantity);

 private:
  Catalog catalog_;
};

// The stock left as QUANTITY stores it: the number on hand less `ordered`,
// in decimal, right-aligned in six characters.  An unlimited item's text
// ("U...") comes back unchanged.
std::string stock_after_order(std::string_view quantity_text, int ordered);
