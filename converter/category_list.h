// QMART.CAT, the store's list of categories: each category once, in index
// order, as its 15-character blank-padded CATEGORY value; lines end with CR LF
// except the last; categories beginning with "*DEL" (withdrawn items) are left
// out.  Equal categories are merged when they follow each other in the walk.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

class CategoryListBuilder {
 public:
  // One record's CATEGORY, as stored, in index order.
  void add(std::string_view category);
  // The file's bytes; empty when no category was added.
  std::string text() const;

 private:
  std::string written_;
  std::string previous_;
  bool any_ = false;
};

enum class CategoryListResult { Written, CatalogUnreadable, NotWritten, Stopped };

// A record's CATEGORY as stored: 15 characters, blank-padded.
using StoredCategory = std::array<char, 15>;

// Walks QMART.NDX over QMART.DBF in `directory` and writes QMART.CAT there,
// showing its progress on rows 9 and 10.  The categories of records 1 to
// `kept` are read from the table; those of the records after them are
// `added`, as this run stored them.
CategoryListResult write_category_list(const std::string& directory, long kept,
                                       const std::vector<StoredCategory>& added);
