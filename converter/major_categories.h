// Ingram Micro's major categories (MAJORCAT.DBF): names by category number,
// which the first two characters of an item's CATSUBCAT select.
#pragma once

#include <array>
#include <string>
#include <string_view>

constexpr int kMajorCategoryCount = 1500;
constexpr size_t kMajorCategoryNameMax = 30;

struct MajorCategories {
  std::array<std::string, kMajorCategoryCount> names;
};

// Removes every "(" together with the five characters that follow it,
// searching again from the start each time.  A "(" with fewer than five
// characters after it takes the rest of the text with it.
std::string remove_parenthesized(std::string_view name);

// The name for a category number; empty for a number no record filled and
// for one outside the table.
std::string_view major_category_name(const MajorCategories& table, long number);

// Reads MAJORCAT.DBF record by record: later records with the same number
// replace earlier ones; numbers outside the table are ignored.  False with a
// message in `problem` when the table cannot be read.
bool load_major_categories(MajorCategories& table, std::string& problem);
