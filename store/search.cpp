/*
 * Two scans of the catalog records from 1 to table_count. search_stock_number matches the stock
 * number and stops at the first hit. search_text matches the manufacturer or description, draws
 * hits 15 to a page from row 6, records each hit in the page lines, and then gives the item
 * prompt. Both ask their question with longer timeouts, allow Ctrl-K, and show progress
 * percentages on row 23. end_search puts the timeouts back and turns off Ctrl-K on every way out.
 */
#include "store/search.h"

#include <cstring>
#include <string>

#include "call/leave.h"
#include "call/screen_file.h"
#include "call/store_pause.h"
#include "call/text_routines.h"
#include "door/door.h"
#include "store/browse.h"
#include "store/item_prompt.h"
#include "store/page_lines.h"

namespace {

constexpr int16_t kFirstHitRow = 6;
constexpr int16_t kPageEndRow = 21;

char* answer() { return door_session.door_input_buffer; }

// The search text, ready for a case-blind scan of many fields (letters a-z
// fold as DOS folded them).
class Needle {
 public:
  explicit Needle(const std::string& text) {
    // Only a-z are folded, to A-Z; every other byte, including those above 127, stays as it is.
    for (int c = 0; c < 256; ++c) fold_[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    for (char c : text) folded_ += static_cast<char>(fold_[static_cast<unsigned char>(c)]);
  }

  bool in(const char* field, size_t width) const {
    // The field is read up to its width or its first NUL, whichever comes first.
    const size_t n = strnlen(field, width), m = folded_.size();
    // An empty search text never matches, and neither does a field shorter than the text.
    if (m == 0 || m > n) return false;
    const auto* f = reinterpret_cast<const unsigned char*>(field);
    const auto* w = reinterpret_cast<const unsigned char*>(folded_.data());
    // A plain scan from each start position: "AB" is found in "xab" at i = 1, once 'a' and 'b'
    // fold to 'A' and 'B'.
    for (size_t i = 0; i + m <= n; ++i) {
      if (fold_[f[i]] != w[0]) continue;
      size_t k = 1;
      while (k < m && fold_[f[i + k]] == w[k]) ++k;
      if (k == m) return true;
    }
    return false;
  }

 private:
  unsigned char fold_[256];
  std::string folded_;
};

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
  // These longer limits hold until end_search, which every path out of both searches calls.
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
  // Several marks can fall on one record. With 5 records the marks are 0,1,1,2,2,3,3,4,4,5, so
  // record 1 writes 20% and then 30%. A mark of 0 never matches a record, so it is passed without
  // being shown.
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
  // The inserted @X70 and `after` are colour codes: `after` brings back the field's own colour (0E
  // for the manufacturer, 0F for the description). That is why these parts are drawn with codes
  // set.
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
    // Unlike item_line, any positive memo block counts as a description here.
    middle += item.dbtext > 0 ? " \xFB" : "  ";
  } else {
    // Four blanks take the place of the two marks, keeping the columns aligned.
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
// looked at every 128th record, not for every one: a key poll costs far more
// than a record, and 128 records pass in well under a millisecond.
bool aborted(Catalog& catalog, long record) {
  // Only records 1, 129, 257 and so on look for Ctrl-K.
  if (record % 128 != 1) return false;
  if (!door_check_abort()) return false;
  door_abort_disable();
  door_purge_output();
  door_purge_input();
  door_gotoxy(23, 1);
  door_clear_eol();
  end_search();
  // The item prompt runs before true is returned, and both callers return straight after it.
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
  // For 1000 records the marks are 100, 200 and so on up to 900.
  for (int k = 1; k < 10; ++k) progress.marks[k - 1] = static_cast<long>(static_cast<double>(count) * (k / 10.0));
  // The last mark is set to count exactly, so 100% shows on the last record whatever the rounding
  // of the others.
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

  const Needle needle(text);
  CatalogItem item;
  int next = 0;
  for (long record = 1; record <= count; ++record) {
    if (aborted(catalog, record)) return;
    bool read = catalog_read(catalog, record, item);
    show_progress(record, progress, next);
    // The last byte of the stock-number field is never scanned.
    if (!read || !needle.in(item.stockno, sizeof item.stockno - 1)) continue;
    end_search();
    PageLine line = hit_line(record, item, text, false);
    door_gotoxy(22, 2);
    draw_page_line(22, line);
    // The hit's record number is left as the answer, as if the caller had typed it.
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

  const Needle needle(text);
  CatalogItem item;
  int next = 0;
  for (long record = 1; record <= count; ++record) {
    if (aborted(catalog, record)) {
      catalog_close(catalog);
      return;
    }
    bool read = catalog_read(catalog, record, item);
    show_progress(record, progress, next);
    if (!read) continue;
    if (!needle.in(item.manufactu, sizeof item.manufactu - 1) && !needle.in(item.nomencla, sizeof item.nomencla - 1))
      continue;
    // Hits fill rows 6-20, 15 to a page. The question comes only when another hit is found, so a
    // last page that is exactly full goes straight to the item prompt.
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
        // The prompt's page is told how far this page went, so a description view knows whether
        // there are list rows to put back.
        page_lines_set_reached(row);
        item_prompt(catalog);
        catalog_close(catalog);
        return;
      }
      door_abort_enable();
      // The new page clears the recorded lines before its hits are recorded.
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
  // Each way out after catalog_open succeeded closes the catalog, here only once the item prompt
  // has returned.
  catalog_close(catalog);
}
