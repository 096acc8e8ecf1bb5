/*
 * Tests the removal of parenthesized codes, the bounds of the major category table and the
 * category list's handling of repeats and withdrawn names.
 */
#include <gtest/gtest.h>

#include "converter/category_list.h"
#include "converter/major_categories.h"

TEST(ConverterRemoveParenthesized, TakesTheOpeningAndFiveMore) {
  // In the second case "(A1234" uses up the five, so its ')' stays; "(B)   " then takes three
  // blanks with it, leaving two.
  struct Case { const char* name; const char* result; } cases[] = {
      {"MODEMS (0701)  ", "MODEMS   "},
      {"PRINTERS (A1234) LASER (B)     ", "PRINTERS ) LASER   "},
      {"((((((((((((", ""},
      {"NONE", "NONE"},
      {"TAIL (12", "TAIL "},   // fewer than five after it: the rest goes
      {"(", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(remove_parenthesized(c.name), c.result) << c.name;
}

TEST(ConverterMajorCategoryName, OutsideTheTableIsEmpty) {
  MajorCategories table;
  table.names[7] = "MODEMS";
  table.names[1499] = "LAST";
  EXPECT_EQ(major_category_name(table, 7), "MODEMS");
  EXPECT_EQ(major_category_name(table, 1499), "LAST");
  // An index inside the table with no name set also gives an empty text.
  EXPECT_EQ(major_category_name(table, 8), "");
  EXPECT_EQ(major_category_name(table, -1), "");
  // 1499 is the last index read and 1500 the first refused.
  EXPECT_EQ(major_category_name(table, 1500), "");
}

TEST(ConverterCategoryList, EachNeighbourOnceWithoutWithdrawnOnes) {
  // The repeated neighbour A is listed once, the names beginning "*DEL" are left out, and lines
  // are joined by CRLF with none after the last.
  CategoryListBuilder list;
  for (const char* c : {"A              ", "A              ", "*DELETED       ",
                        "B              ", "*DEL           ", "C              "})
    list.add(c);
  EXPECT_EQ(list.text(), "A              \r\nB              \r\nC              ");
}

TEST(ConverterCategoryList, NothingListedGivesAnEmptyFile) {
  CategoryListBuilder list;
  EXPECT_EQ(list.text(), "");
  list.add("*DEL IT        ");
  EXPECT_EQ(list.text(), "");
}
