// The category list: QMART.CAT, one category per line in index order, loaded
// at start-up.
#pragma once

#include <string>
#include <string_view>
#include <vector>

constexpr size_t kMaxCategories = 1500;
// A slot holds 35 characters of name and the line break.
constexpr size_t kCategoryNameMax = 35;

// The loaded categories, numbered from 1 in file order: entry k - 1 is
// category k, its text as read with the line break.  Loaded once at
// start-up (load_categories) and only read afterwards.
extern std::vector<std::string> category_entries;

// The lines of a category file's text (already in DOS text form): a final
// line break ends the last line and makes no extra category; a line is cut to
// 35 characters and keeps its line break; at most 1500 lines are taken.
std::vector<std::string> parse_category_list(std::string_view text);

// Number of lines of QMART.CAT; 0 with "Can not open QMART.CAT file!!" to the
// caller when it cannot be opened (and `opened`, when given, set false).
int count_categories(bool* opened = nullptr);

// Reads QMART.CAT into category_entries, at most `room` of them.
void load_categories(int room);
