/*
 * Reads QMART.CAT through read_text_file and splits it with parse_category_list, either only to
 * count the lines or to fill category_entries. count_categories tells the caller when the file
 * cannot be opened; load_categories says nothing and leaves the list empty, because it clears
 * category_entries before reading.
 */
#include "store/category_list.h"

#include <algorithm>
#include <optional>

#include "door/door.h"
#include "platform/text_file.h"

std::vector<std::string> category_entries;

namespace {

constexpr const char* kCategoryFile = "QMART.CAT";

}  // namespace

std::vector<std::string> parse_category_list(std::string_view text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size() && lines.size() < kMaxCategories) {
    size_t end = text.find('\n', pos);
    bool has_break = end != std::string_view::npos;
    if (!has_break) end = text.size();
    // A longer line is cut here and the rest of it up to its break is skipped, because pos jumps
    // past the break. A 40-character line becomes its first 35 characters plus '\n'.
    std::string line(text.substr(pos, std::min(end - pos, kCategoryNameMax)));
    if (has_break) line += '\n';
    lines.push_back(std::move(line));
    // With no break, pos becomes the text size and the loop ends, so text ending in "\n" adds no
    // empty category.
    pos = has_break ? end + 1 : end;
  }
  return lines;
}

int count_categories(bool* opened) {
  std::optional<std::string> text = read_text_file(kCategoryFile);
  if (opened) *opened = text.has_value();
  if (!text) {
    door_puts_ansi("Can not open QMART.CAT file!!");
    return 0;
  }
  return static_cast<int>(parse_category_list(*text).size());
}

void load_categories(int room) {
  category_entries.clear();
  std::optional<std::string> text = read_text_file(kCategoryFile);
  if (!text) return;
  category_entries = parse_category_list(*text);
  if (room < 0) room = 0;
  // A negative room counts as 0 and leaves the list empty.
  if (category_entries.size() > static_cast<size_t>(room)) category_entries.resize(static_cast<size_t>(room));
}
