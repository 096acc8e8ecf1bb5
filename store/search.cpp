#include "store/search.h"

#include <cstring>
#include <string>

#include "door/door.h"
#include "platform/tick_clock.h"
#include "store/browse.h"
#include "store/item_prompt.h"
#include "store/leave.h"
#include "store/page_lines.h"
#include "store/screen_file.h"
#include "store/store_pause.h"
#include "store/text_routines.h"

namespace {

constexpr int16_t kFirstHitRow = 6;
constexpr int16_t kPageEndRow = 21;

char* answer() { return door_session.door_input_buffer; }

// Inactivity limits are longer while a search runs.
void end_search() {
  door_abort_disable();
  door_set_timeouts(1, 3);
}

void leave_if_gone() {
  if (door_session.door_exiting) {
    end_search();
    leave_store();
  }
}

// The question on row 23; the answer (upper-cased) or empty.
std::string ask(const char* question) {
  door_set_timeouts(5, 10);
  door_gotoxy(23, 1);
  door_clear_eol();
  door_puts_codes(question);
  door_read_command();
  leave_if_gone();
  return answer();
}

void status_row(const char* tail) {
  door_gotoxy(23, 1);
  door_puts_ansi("Database Searched");
  door_gotoxy(23, 30);
  door_set_colour(10);
  door_puts_ansi(tail);
}

// Writes the percentages due at `record`; `next` is the first mark not yet
// passed.
void show_progress(long record, const ProgressMarks& progress, int& next) {
  if (record == 1) {
    door_gotoxy(23, 19);
    door_puts_codes("@X070%");
  }
  while (next < 10 && progress.marks[next] <= record) {
    if (progress.marks[next] == record) {
      door_set_colour(7);
      door_gotoxy(23, 19);
      door_puts_ansi(std::to_string(10 * (next + 1)) + "%");
    }
    ++next;
  }
}

std::string highlighted(const char* field, size_t width, const std::string& text, const char* after) {
  std::string value(field, strnlen(field, width));
  replace_nocase(value, text, "@X70" + text + after);
  return value;
}

PageLine hit_line(long record, const CatalogItem& item, const std::string& text, bool list_marks) {
  PageLine line;
  std::string number = std::to_string(record);
  pad_right(number, 7);
  line.push_back({15, number, false});
  std::string middle = highlighted(item.manufactu, 15, text, "@X0E");
  if (list_marks) {
    std::string gif(item.gifname, strnlen(item.gifname, 12));
    trim_end(gif);
    middle += gif.empty() ? "  " : " @";
    middle += item.dbtext > 0 ? " \xFB" : "  ";
  } else {
    middle += "    ";
  }
  middle += "  ";
  line.push_back({14, middle, true});
  line.push_back({15, highlighted(item.nomencla, 35, text, "@X0F"), true});
  append_price(line, unit_price(item));
  line.push_back({15, "", false});
  return line;
}

// Ctrl-K: the scan stops, the caller gets the item prompt.  The line is
// looked at once a timer tick (18.2 times a second), not for every record: a
// key poll costs far more than a record, and a tick is quicker than anyone
// can see.
bool aborted(Catalog& catalog, long record, uint64_t& checked_tick) {
  if (record % 32 != 1) return false;  // even the clock costs more than a record
  uint64_t now = tick_count();
  if (now == checked_tick) return false;
  checked_tick = now;
  if (!door_check_abort()) return false;
  door_abort_disable();
  door_purge_output();
  door_purge_input();
  door_gotoxy(23, 1);
  door_clear_eol();
  end_search();
  item_prompt(catalog);
  return true;
}

void text_page_heading() {
  door_clear_screen();
  show_screen_file("SCR\\LSTSCR");
  door_set_colour(15);
  page_lines_clear();
}

}  // namespace

ProgressMarks progress_marks(long count) {
  ProgressMarks progress;
  for (int k = 1; k < 10; ++k) progress.marks[k - 1] = static_cast<long>(static_cast<double>(count) * (k / 10.0));
  progress.marks[9] = count;
  return progress;
}

void search_stock_number(Catalog& catalog) {
  const std::string text = ask("@X0FEnter the @X0EStock Number@X0F to search for? ");
  if (text.empty()) {
    end_search();
    std::strcpy(answer(), "Q");
    return;
  }
  const long count = table_count(catalog.table);
  const ProgressMarks progress = progress_marks(count);
  door_abort_enable();
  door_clear_line(22);
  door_clear_line(23);
  status_row("(Ctrl+K to end)");

  CatalogItem item;
  int next = 0;
  uint64_t checked_tick = tick_count() - 1;
  for (long record = 1; record <= count; ++record) {
    if (aborted(catalog, record, checked_tick)) return;
    bool read = catalog_read(catalog, record, item);
    show_progress(record, progress, next);
    if (!read || find_nocase(text, std::string_view(item.stockno, strnlen(item.stockno, 25))) == std::string::npos)
      continue;
    end_search();
    PageLine line = hit_line(record, item, text, false);
    door_gotoxy(22, 2);
    draw_page_line(22, line);
    set_text(door_session.door_input_buffer, std::to_string(record));
    return;
  }
  end_search();
  door_gotoxy(23, 1);
  door_clear_eol();
  door_puts_codes("@X0CStock Number not found in database!\a");
  store_pause(1000);
  std::strcpy(answer(), "Q");
}

void search_text() {
  const std::string text = ask("@X0FEnter the @X0EString@X0F to search for? ");
  if (text.empty()) {
    end_search();
    return;
  }
  Catalog catalog;
  if (!catalog_open(catalog)) {
    end_search();
    door_gotoxy(23, 1);
    door_clear_eol();
    door_set_colour(12);
    door_puts_ansi("The catalog cannot be opened just now.");
    store_pause(2000);
    return;
  }
  door_clear_screen();
  door_gotoxy(1, 1);
  show_screen_file("SCR\\LSTSCR");
  door_set_colour(15);
  page_lines_clear();
  int16_t row = kFirstHitRow;

  const long count = table_count(catalog.table);
  const ProgressMarks progress = progress_marks(count);
  door_abort_enable();
  status_row("(Ctrl+K to end)");

  CatalogItem item;
  int next = 0;
  uint64_t checked_tick = tick_count() - 1;
  for (long record = 1; record <= count; ++record) {
    if (aborted(catalog, record, checked_tick)) {
      catalog_close(catalog);
      return;
    }
    bool read = catalog_read(catalog, record, item);
    show_progress(record, progress, next);
    if (!read) continue;
    if (find_nocase(text, std::string_view(item.manufactu, strnlen(item.manufactu, 15))) == std::string::npos &&
        find_nocase(text, std::string_view(item.nomencla, strnlen(item.nomencla, 35))) == std::string::npos)
      continue;
    if (row >= kPageEndRow) {
      // The page is full: ask before the next one.  Ctrl-K checking pauses
      // while the caller types.
      door_abort_disable();
      door_gotoxy(23, 1);
      door_clear_eol();
      door_set_colour(14);
      door_puts_ansi("Enter ");
      door_set_colour(15);
      door_puts_ansi("RETURN");
      door_set_colour(14);
      door_puts_ansi(" to continue search, ");
      door_set_colour(12);
      door_puts_ansi("A)bort ");
      door_set_colour(15);
      door_read_command();
      leave_if_gone();
      if (answer()[0] == 'A') {
        end_search();
        page_lines_set_reached(row);
        item_prompt(catalog);
        catalog_close(catalog);
        return;
      }
      door_abort_enable();
      text_page_heading();
      row = kFirstHitRow;
      status_row("(Ctrl+K to end)      ");
    }
    PageLine line = hit_line(record, item, text, true);
    draw_page_line(row, line);
    page_lines_set(row, line);
    ++row;
  }
  end_search();
  page_lines_set_reached(row);
  item_prompt(catalog);
  catalog_close(catalog);
}
