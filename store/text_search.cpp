/*
 * Asks for text, opens the catalog, draws the list screen and lists every item whose manufacturer
 * or description holds the text, while the whole table is scanned. Hits fill rows 6 to 20; when
 * the page is full and another hit turns up, the caller is asked whether to go on, and a new page
 * starts. The ListPage records the rows drawn, and item_prompt then works on it with the catalog
 * still open; the catalog is closed only after the prompt.
 */
#include "store/text_search.h"

#include <string>

#include "call/leave.h"
#include "call/screen_file.h"
#include "call/store_pause.h"
#include "door/door.h"
#include "store/item_prompt.h"
#include "store/page_lines.h"
#include "store/search_scan.h"

namespace {

// Hits go on rows 6 to 20, 15 to a page; reaching row 21 calls for a new page.
constexpr int16_t kFirstHitRow = 6;
constexpr int16_t kPageEndRow = 21;

void text_page_heading(ListPage& page) {
  door_clear_screen();
  show_screen_file("SCR\\LSTSCR");
  door_set_colour(15);
  page.clear();
}

// The page is full: true when the caller answers A (abort) to the question
// before the next one.  Ctrl-K checking pauses while the caller types.
bool page_full_abort() {
  // Ctrl-K checking is off while the caller answers; list_hits turns it back on before the next
  // page.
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
  TypedLine answer = door_read_command();
  if (door_session.door_exiting) {
    end_search();
    leave_store();
  }
  // Only an answer starting with 'A' aborts; RETURN alone or anything else goes on.
  return !answer.text.empty() && answer.text[0] == 'A';
}

void catalog_unavailable() {
  end_search();
  door_gotoxy(23, 1);
  door_clear_eol();
  door_set_colour(12);
  door_puts_ansi("The catalog cannot be opened just now.");
  store_pause(2000);
}

// Lists the hits page by page; returns when the scan ends or is stopped,
// with the inactivity limits back to normal and the rows of the page
// recorded.
void list_hits(Catalog& catalog, const std::string& text, ListPage& page) {
  int16_t row = kFirstHitRow;
  const long count = table_count(catalog.table);
  const ProgressMarks progress = progress_marks(count);
  door_abort_enable();
  search_status_row("(Ctrl+K to end)");

  const Needle needle(text);
  CatalogItem item;
  int next = 0;
  for (long record = 1; record <= count; ++record) {
    if (scan_stopped(record)) return;
    bool read = catalog_read(catalog, record, item);
    show_progress(record, progress, next);
    if (!read) continue;
    if (!needle.in(item.manufactu, sizeof item.manufactu - 1) && !needle.in(item.nomencla, sizeof item.nomencla - 1))
      continue;
    // The full-page question comes only when another hit exists, so a scan that ends on a full
    // page asks nothing.
    if (row >= kPageEndRow) {
      if (page_full_abort()) {
        end_search();
        page.set_reached(row);
        return;
      }
      door_abort_enable();
      text_page_heading(page);
      row = kFirstHitRow;
      search_status_row("(Ctrl+K to end)      ");
    }
    PageLine line = hit_line(record, item, text, true);
    draw_page_line(row, line);
    page.set(row, line);
    ++row;
  }
  // Reached after every record was scanned; set_reached records where the listing stopped for the
  // item prompt.
  end_search();
  page.set_reached(row);
}

}  // namespace

void search_text() {
  const std::string text = search_question("@X0FEnter the @X0EString@X0F to search for? ");
  if (text.empty()) {
    end_search();
    return;
  }
  Catalog catalog;
  // When the catalog cannot be opened, the caller gets a message and no item prompt.
  if (!catalog_open(catalog)) {
    catalog_unavailable();
    return;
  }
  door_clear_screen();
  door_gotoxy(1, 1);
  show_screen_file("SCR\\LSTSCR");
  door_set_colour(15);
  ListPage page;
  list_hits(catalog, text, page);
  item_prompt(catalog, page);
  catalog_close(catalog);
}
