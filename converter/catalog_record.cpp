#include "converter/catalog_record.h"

#include <cmath>
#include <cstdio>
#include <cstring>

void clear_catalog_record(CatalogRecord& record) {
  std::memset(&record, 0, sizeof record);
}

bool number_fits(double value, int width, int decimals) {
  if (!std::isfinite(value)) return false;
  // Room for the integer digits once the sign, the point and the decimals
  // are placed; values well inside it need no printing to be sure.
  static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9,
                                             1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
  int digits = width - (decimals > 0 ? decimals + 1 : 0) - (value < 0 ? 1 : 0);
  if (digits < 1) return false;
  if (digits < 19 && std::fabs(value) < 0.9 * kPowersOfTen[digits]) return true;
  char text[512];
  int length = std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return length > 0 && length <= width;
}

const char* catalog_number_misfit(const CatalogRecord& record) {
  if (!number_fits(record.cost, 15, 2)) return "COST";
  if (!number_fits(record.markup, 10, 3)) return "MARKUP";
  if (!number_fits(record.weight, 10, 3)) return "WEIGHT";
  return nullptr;
}
