// The store's catalog layout, the usual table in these tests.
#pragma once

#include <cstdint>

#include "tables/tables.h"

// Sixteen field definitions in file order. The struct below mirrors them: a 'C' field of width n
// becomes char[n+1], 'N' becomes double, and 'D' and 'M' become int32_t.
inline const FieldDef kCatalogFields[16] = {
    {"CATEGORY", 'C', 15, 0}, {"NOMENCLA", 'C', 35, 0}, {"COST", 'N', 15, 2},
    {"LASTDATE", 'D', 8, 0},  {"MARKUP", 'N', 10, 3},   {"STOCKNO", 'C', 25, 0},
    {"VENDER", 'C', 25, 0},   {"DBVERSION", 'C', 15, 0}, {"MANUFACTU", 'C', 15, 0},
    {"VTAX", 'C', 1, 0},      {"GST", 'C', 1, 0},       {"WEIGHT", 'N', 10, 3},
    {"GIFNAME", 'C', 12, 0},  {"QUANTITY", 'C', 6, 0},  {"TAXABLE", 'C', 1, 0},
    {"DBTEXT", 'M', 10, 0}};

#pragma pack(push, 1)
// Packed with no padding, so sizeof is 194 bytes. In the file a record is 205 bytes: the field
// widths add up to 204, plus one byte before the first field.
struct CatalogRecord {
  char category[16];
  char nomencla[36];
  double cost;
  int32_t lastdate;
  double markup;
  char stockno[26];
  char vender[26];
  char dbversion[16];
  char manufactu[16];
  char vtax[2];
  char gst[2];
  double weight;
  char gifname[13];
  char quantity[7];
  char taxable[2];
  int32_t dbtext;
};
#pragma pack(pop)
