// The store's catalog table QMART.DBF: its sixteen fields, the record as
// record_read()/record_write() copy it, and its category index QMART.NDX.
// 2qmart writes this table and qmart reads it, so both take it from here.
#pragma once

#include <cstdint>

#include "tables/tables.h"

constexpr int kCatalogFieldCount = 16;

inline constexpr FieldDef kCatalogFields[kCatalogFieldCount] = {
    {"CATEGORY", 'C', 15, 0}, {"NOMENCLA", 'C', 35, 0},  {"COST", 'N', 15, 2},
    {"LASTDATE", 'D', 8, 0},  {"MARKUP", 'N', 10, 3},    {"STOCKNO", 'C', 25, 0},
    {"VENDER", 'C', 25, 0},   {"DBVERSION", 'C', 15, 0}, {"MANUFACTU", 'C', 15, 0},
    {"VTAX", 'C', 1, 0},      {"GST", 'C', 1, 0},        {"WEIGHT", 'N', 10, 3},
    {"GIFNAME", 'C', 12, 0},  {"QUANTITY", 'C', 6, 0},   {"TAXABLE", 'C', 1, 0},
    {"DBTEXT", 'M', 10, 0},
};

#pragma pack(push, 1)
struct CatalogRecord {
  char category[15 + 1];
  char nomencla[35 + 1];
  double cost;
  int32_t lastdate;  // day number; 0 is the blank date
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
  int32_t dbtext;  // memo block; 0 is no memo
};
#pragma pack(pop)

// The index key is the CATEGORY value blank-padded to this length.
constexpr int kCatalogKeyLength = 15;
constexpr const char* kCatalogKeyExpression = "UPPER(CATEGORY)";

// The store numbers items with 16-bit numbers, so a catalog holds at most this.
constexpr long kCatalogMaxRecords = 32767;

// True when an open table has exactly the catalog's fields.
bool table_has_catalog_layout(int table);
