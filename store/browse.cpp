/*
 * Lists one category's items a page at a time. The category number comes from the answer in
 * door_input_buffer, or is the one listed last. The catalog index is sought at that category's key
 * and walked forward, drawing each listable item on rows 5 to 20 until the first listable item of
 * another category or the end of the index. After each full page and at the category's end, the
 * page goes to item_prompt, and a result of 0 restarts the outer loop on the answer left in
 * door_input_buffer. The category picture appears at most once per call, and last_listed keeps its
 * value between calls.
 */
#include "store/browse.h"

#include <cstring>

#include "call/answer_number.h"
#include "call/leave.h"
#include "call/screen_file.h"
#include "call/text_routines.h"
#include "door/door.h"
#include "store/category_list.h"
#include "store/item_lines.h"
#include "store/item_prompt.h"

namespace {

// The category listed last in this call: set here, read by the category
// loop through last_listed_category().
long last_listed = 0;

constexpr int16_t kFirstRow = 5;
constexpr int16_t kLastRow = 20;

// CATPIC\<name>: the category without its first blank, cut to 8, trailing
// blanks dropped.
std::string category_picture(const std::string& key) {
  // Only the first blank goes: for example "AB CDEFGHIJ" becomes "ABCDEFGHIJ" and is then cut to
  // "ABCDEFGH".
  std::string name = key;
  size_t blank = name.find(' ');
  if (blank != std::string::npos) name.erase(blank, 1);
  if (name.size() > 8) name.resize(8);
  trim_end(name);
  return "CATPIC\\" + name;
}

void list_heading(ListPage& page) {
  door_set_colour(15);
  door_clear_screen();
  door_gotoxy(1, 1);
  show_screen_file("SCR\\LSTSCR");
  page.clear();
}

// An answer starting with "F" ends the listing without another prompt.
bool answer_finished() { return door_session.door_input_buffer[0] == 'F'; }

}  // namespace

long last_listed_category() { return last_listed; }

void list_category() {
  Catalog catalog;
  if (!catalog_open(catalog)) {
    door_clear_line(23);
    door_set_colour(12);
    door_puts_ansi("The catalog cannot be opened just now.");
    door_set_colour(10);
    door_press_enter();
    door_session.door_input_buffer[0] = 0;
    return;
  }
  const long categories = static_cast<long>(category_entries.size());
  bool picture_shown = false;
  ListPage page;

  for (bool restart = true; restart;) {
    restart = false;
    long number = answer_number(door_session.door_input_buffer);
    // With no number and nothing listed yet, last_listed is 0 and the range check below ends the
    // loop.
    if (number <= 0) number = last_listed;
    if (number < 1 || number > categories) break;
    last_listed = number;
    const std::string key = category_key(category_entries[static_cast<size_t>(number - 1)]);
    long record = index_seek(catalog.index, key.c_str());

    door_clear_screen();
    if (!picture_shown) {
      std::string picture = category_picture(key);
      if (file_exists(picture)) {
        show_screen_file(picture);
        door_gotoxy(23, 1);
        door_set_colour(10);
        door_press_enter();
        picture_shown = true;
        if (door_session.door_exiting) leave_store();
      }
    }
    list_heading(page);
    int16_t row = kFirstRow;
    CatalogItem item;
    for (;;) {
      // The next listable item of this category, if any.
      bool in_category = false;
      // Unreadable and unlistable records are skipped, and a record number of 0 or less ends the
      // walk. The first listable item found decides whether the category continues.
      while (record > 0) {
        if (catalog_read(catalog, record, item) && item_listable(item)) {
          in_category = std::memcmp(item.category, key.data(), kCategoryKeyLength) == 0;
          break;
        }
        record = index_next(catalog.index, nullptr);
      }
      if (!in_category) {
        if (answer_finished()) break;
        page.set_reached(row);
        // The last page also gets a prompt, and a 0 from it lists again from the answer it left.
        restart = item_prompt(catalog, page) == 0;
        break;
      }
      // Rows 5 to 20 hold 16 items per page.
      if (row <= kLastRow) {
        PageLine line = item_line(record, item, catalog.count);
        draw_page_line(row, line);
        page.set(row, line);
        ++row;
        record = index_next(catalog.index, nullptr);
        continue;
      }
      // The item already read is not drawn yet and record is not advanced, so it becomes the first
      // line of the next page.
      page.set_reached(row);
      if (item_prompt(catalog, page) == 0) {
        restart = true;
        break;
      }
      if (answer_finished()) break;
      list_heading(page);
      row = kFirstRow;
    }
  }
  // Reached on every way out of the loop. Only a failed open returns earlier, with nothing to
  // close.
  catalog_close(catalog);
}
