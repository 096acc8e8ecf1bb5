// The catalog as the store reads it: QMART.DBF with its memo file and the
// category index QMART.NDX, one record per item; the item number is the
// record number.
#pragma once

#include <cstdint>
#include <string>

#include "tables/catalog_layout.h"

// An item is one catalog record.
using CatalogItem = CatalogRecord;

constexpr int kCategoryKeyLength = kCatalogKeyLength;

// The open catalog: table and index handles (-1 when closed) and the record
// count read when it was opened.
struct Catalog {
  int table = -1;
  int index = -1;
  long count = 0;
};

// Opens QMART.DBF and QMART.NDX.  False (nothing left open) when either is
// missing, damaged or not laid out as the catalog.  Once the call has kept its
// catalog (catalog_keep_for_call()), the handles are new ones on those same
// files, whatever has been moved into the store since.
bool catalog_open(Catalog& catalog);
void catalog_close(Catalog& catalog);

// Opens the catalog the call will use from now on and keeps it open to the
// end of the call.  The caller holds the catalog lock (tables/catalog_set.h)
// while it does this and reads the category list, so the call sees one
// catalog whole.  False when there is none to open (catalog_open() then opens
// by name, as it finds the files each time).
bool catalog_keep_for_call();

// The catalog kept for the call (handles -1 when none is kept).
const Catalog& call_catalog();

// Reads item `record`; false for a number outside the table or a read that
// fails (the item is then cleared to blanks and zeros).  The deletion mark is
// not looked at: callers list or skip deleted records as they need.
bool catalog_read(const Catalog& catalog, long record, CatalogItem& item);

// COST + COST x MARKUP.
double unit_price(const CatalogItem& item);

// "%.2f" of a money value.
std::string money_text(double value);

// QUANTITY with every blank removed.
std::string stock_text(const CatalogItem& item);

// The stock text begins with U (either case): unlimited.
bool stock_unlimited(const std::string& stock);

// The number at the start of a stock text as atol() reads it.
long stock_count(const std::string& stock);

// Listed in a category: stock above 0 or unlimited, and not withdrawn.
bool item_listable(const CatalogItem& item);

// CATEGORY begins with "*DEL".
bool item_withdrawn(const CatalogItem& item);

// The category key: a name without its line end, cut or blank-padded to 15.
std::string category_key(const std::string& name);
