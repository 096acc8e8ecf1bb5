/*
 * Checks number_fits against widths that count the sign, the point and the decimals, and checks
 * CatalogRecord's size against its field list.
 */
#include "converter/catalog_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(ConverterNumberFits, WidthIncludesSignPointAndDecimals) {
  // 999999.999 fills width 10 with 3 decimals: six digits, a point and three decimals, while
  // 1000000.0 needs eleven; -99999.999 spends one place on its sign.
  struct Case { double value; int width, decimals; bool fits; } cases[] = {
      {999999.999, 10, 3, true},        {1000000.0, 10, 3, false},
      {-99999.999, 10, 3, true},        {-999999.0, 10, 3, false},
      {999999999999.99, 15, 2, true},   {999999999999.999, 15, 2, false},
      {0.0, 10, 3, true},               {1e300, 15, 2, false},
      {12345678.0, 8, 0, true},         {123456789.0, 8, 0, false},
      {std::nan(""), 15, 2, false},     {std::numeric_limits<double>::infinity(), 15, 2, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(number_fits(c.value, c.width, c.decimals), c.fits) << c.value << " in " << c.width;
}

TEST(ConverterCatalogRecord, LayoutMatchesTheFieldList) {
  size_t size = 0;
  // The test fails if CatalogRecord gains padding or a member that the field list lacks.
  for (const FieldDef& f : kCatalogFields) {
    switch (f.type) {
      case 'C': size += f.length + 1u; break;
      case 'N': size += sizeof(double); break;
      default: size += sizeof(int32_t); break;  // D and M
    }
  }
  EXPECT_EQ(size, sizeof(CatalogRecord));
}
