#include "converter/category_list.h"

#include <cstring>

#include "converter/catalog_record.h"
#include "converter/screen.h"
#include "converter/stop_signals.h"
#include "converter/text_rules.h"
#include "platform/binary_file.h"
#include "tables/tables.h"

void CategoryListBuilder::add(std::string_view category) {
  if (category.starts_with("*DEL")) return;
  if (any_ && category != previous_) {
    written_ += previous_;
    written_ += "\r\n";
  }
  previous_.assign(category);
  any_ = true;
}

std::string CategoryListBuilder::text() const {
  return any_ ? written_ + previous_ : std::string();
}

namespace {

char spinner_char(int counter) {
  if (counter < 25) return '-';
  if (counter < 50) return '\\';
  if (counter < 75) return '|';
  return '/';
}

// Every record's CATEGORY by record number.  The records kept from before are
// read front to back: a walk in index order that read each record where it
// lies would seek all over the table.  A record that cannot be read leaves an
// empty slot.
bool gather_categories(int table, long kept, const std::vector<StoredCategory>& added,
                       std::vector<StoredCategory>& categories) {
  long count = table_count(table);
  if (count < 0 || kept < 0 || kept > count || count - kept != static_cast<long>(added.size()))
    return false;
  categories.assign(static_cast<size_t>(kept), StoredCategory{});
  CatalogRecord record;
  for (long number = 1; number <= kept; ++number) {
    if (stop_requested()) return false;
    if (record_read(table, number, &record) >= 0)
      std::memcpy(categories[static_cast<size_t>(number - 1)].data(), record.category, kCatalogKeyLength);
  }
  categories.insert(categories.end(), added.begin(), added.end());
  return true;
}

// The walk itself; the caller opens and closes the files.
CategoryListResult walk(int table, int index, long kept, const std::vector<StoredCategory>& added,
                        CategoryListBuilder& list) {
  std::vector<StoredCategory> categories;
  if (!gather_categories(table, kept, added, categories))
    return stop_requested() ? CategoryListResult::Stopped : CategoryListResult::CatalogUnreadable;
  long steps = static_cast<long>(categories.size());
  int spinner = 0;
  long number = index_top(index, nullptr);
  for (long step = 0; step < steps && number > 0; ++step) {
    if (stop_requested()) return CategoryListResult::Stopped;
    if (step > 0) {
      screen_spinner_at(24, 9, spinner_char(spinner));
      spinner = spinner == 99 ? 0 : spinner + 1;
      screen_move(1, 10);
    }
    // An entry that leads to no record (a damaged index), a record that could
    // not be read and a CATEGORY that holds no text at all name no category.
    if (number <= steps) {
      const StoredCategory& category = categories[static_cast<size_t>(number - 1)];
      std::string_view text = field_text(category.data(), category.size());
      if (!text.empty()) list.add(text);
    }
    if (step == 0) screen_at(1, 9, "Updating Category File");
    number = index_next(index, nullptr);
  }
  return CategoryListResult::Written;
}

}  // namespace

CategoryListResult write_category_list(const std::string& directory, long kept,
                                       const std::vector<StoredCategory>& added) {
  const std::string name = directory + "/QMART";
  int table = table_open(name.c_str(), TableMode::Bulk);
  int index = table >= 0 ? index_open(name.c_str(), TableMode::Bulk) : -1;
  if (table < 0 || index < 0 || !table_has_catalog_layout(table)) {
    if (index >= 0) index_close(index);
    if (table >= 0) table_close(table);
    return CategoryListResult::CatalogUnreadable;
  }
  CategoryListBuilder list;
  CategoryListResult result = walk(table, index, kept, added, list);
  index_close(index);
  table_close(table);
  if (result != CategoryListResult::Written) return result;
  screen_clear_row(7);
  if (!replace_file_atomically(name + ".CAT", list.text())) return CategoryListResult::NotWritten;
  return CategoryListResult::Written;
}
