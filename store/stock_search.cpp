/*
 * Asks for a stock number and scans every record in order, matching only the stock-number field,
 * until the first hit, which is drawn on row 22. Each way out ends the search first: no text,
 * Ctrl-K, a hit, or a full scan that found nothing.
 */
#include "store/stock_search.h"

#include <string>

#include "call/store_pause.h"
#include "door/door.h"
#include "store/search_scan.h"

namespace {

void not_found() {
  end_search();
  door_gotoxy(23, 1);
  door_clear_eol();
  door_puts_codes("@X0CStock Number not found in database!\a");
  store_pause(1000);
}

}  // namespace

StockSearch search_stock_number(Catalog& catalog) {
  const std::string text = search_question("@X0FEnter the @X0EStock Number@X0F to search for? ");
  if (text.empty()) {
    end_search();
    return {};
  }
  const long count = table_count(catalog.table);
  const ProgressMarks progress = progress_marks(count);
  door_abort_enable();
  door_clear_line(22);
  door_clear_line(23);
  search_status_row("(Ctrl+K to end)");

  const Needle needle(text);
  CatalogItem item;
  int next = 0;
  for (long record = 1; record <= count; ++record) {
    // A stopped scan reports record 0; scan_stopped has already cleared row 23 and ended the
    // search.
    if (scan_stopped(record)) return {StockSearch::End::kStopped, 0};
    bool read = catalog_read(catalog, record, item);
    show_progress(record, progress, next);
    // The field's last byte is left out of the width, and a record that cannot be read is skipped
    // like a miss.
    if (!read || !needle.in(item.stockno, sizeof item.stockno - 1)) continue;
    // The limits are put back before the hit is drawn and returned.
    end_search();
    PageLine line = hit_line(record, item, text, false);
    door_gotoxy(22, 2);
    draw_page_line(22, line);
    return {StockSearch::End::kFound, record};
  }
  not_found();
  return {};
}
