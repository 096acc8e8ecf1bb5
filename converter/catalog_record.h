// The store's catalog record (QMART.DBF) as the converter builds it: the
// sixteen fields in table order, laid out the way record_write() copies them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "tables/tables.h"

#pragma pack(push, 1)
struct CatalogRecord {
  char category[15 + 1];
  char nomencla[35 + 1];
  double cost;
  int32_t lastdate;    // day number; 0 is the blank date
  double markup;
  char stockno[25 + 1];
  char vender[25 + 1];
  char dbversion[15 + 1];
  char manufactu[15 + 1];
  char vtax[1 + 1];
  char gst[1 + 1];
  double weight;
  char gifname[12 + 1];
  char quantity[6 + 1];
  char taxable[1 + 1];
  int32_t dbtext;      // memo block; 0 is no memo
};
#pragma pack(pop)

constexpr int kCatalogFieldCount = 16;
extern const FieldDef kCatalogFields[kCatalogFieldCount];

// The category key is the CATEGORY value blank-padded to this length.
constexpr int kCatalogKeyLength = 15;
constexpr const char* kCatalogKeyExpression = "UPPER(CATEGORY)";

// The store numbers items with 16-bit numbers, so a catalog holds at most this.
constexpr long kCatalogMaxRecords = 32767;

// Every field empty: texts empty, numbers 0, a blank date and no memo.
void clear_catalog_record(CatalogRecord& record);

// Copies text into a field, cut to the field's width.
template <size_t N>
void put_text(char (&field)[N], std::string_view text) {
  size_t length = text.size() < N - 1 ? text.size() : N - 1;
  if (length > 0) std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

// True when the value can be stored in a numeric field of this width and
// decimals (finite, and its digits fit the width).
bool number_fits(double value, int width, int decimals);

// The name of the first numeric field of the record whose value cannot be
// stored, or nullptr when all fit.
const char* catalog_number_misfit(const CatalogRecord& record);

// True when an open table has exactly the catalog's fields.
bool table_has_catalog_layout(int table);
