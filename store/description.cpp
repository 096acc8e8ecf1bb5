/*
 * view_description asks for an item number, reads the item and its memo, and turns them into one
 * text with description_text. description_rows cuts that text into at most ten rows, which are
 * drawn over screen rows 9-22. After Enter it clears those rows and lets the ListPage draw its
 * recorded list lines back. The two text helpers do no screen work.
 */
#include "store/description.h"

#include <cstring>

#include "call/answer_number.h"
#include "call/text_routines.h"
#include "door/door.h"
#include "store/page_lines.h"

namespace {

constexpr size_t kBufferSize = 2000;
constexpr size_t kRowWidth = 79;
constexpr size_t kRowsShown = 10;

}  // namespace

std::string description_text(std::string_view memo, std::string_view nomencla) {
  // The limit is 1999 bytes, so the text plus its NUL fits the 2000-byte buffer.
  std::string text(memo.substr(0, kBufferSize - 1));
  // The memo is a C text: it ends at its first NUL.
  text.resize(strnlen(text.c_str(), text.size()));
  // An empty or one-character memo is treated as no description. A nomencla of "Hammer   " gives
  // "Hammer,\nSorry no detailed information available".
  if (text.size() <= 1) {
    text.assign(nomencla);
    trim_end(text);
    text += ",\nSorry no detailed information available";
  }
  return text;
}

std::vector<std::string> description_rows(std::string_view text, size_t rows) {
  // Read back as a DOS text file would be: CR LF is one line end, and the
  // text stops at Ctrl-Z.
  size_t stop = text.find('\x1A');
  if (stop != std::string_view::npos) text = text.substr(0, stop);
  std::vector<std::string> out;
  size_t pos = 0;
  while (out.size() < rows && pos < text.size()) {
    size_t end = text.find('\n', pos);
    size_t line_end = end == std::string_view::npos ? text.size() : end;
    // A 100-character line with no break gives a row of 79 characters, then a row of the remaining
    // 21.
    size_t take = std::min(line_end - pos, kRowWidth);
    std::string row(text.substr(pos, take));
    if (!row.empty() && row.back() == '\r' && pos + take == line_end) row.pop_back();
    pos += take;
    // A line that fits takes its line end with it.
    if (pos == line_end && end != std::string_view::npos) ++pos;
    out.push_back(std::move(row));
  }
  return out;
}

void view_description(Catalog& catalog, const ListPage& page) {
  door_clear_line(23);
  door_session.door_input_buffer[0] = 0;
  door_puts_codes("@X0FEnter the @X0ANumber@X0F of the item to view? ");
  const std::string typed = door_read_command().text;
  if (typed.empty()) return;
  door_clear_line(23);

  const long record = answer_number(typed);
  CatalogItem item;
  bool found = catalog_read(catalog, record, item);
  std::string memo;
  // A dbtext of 0 or less means no memo, and a failed memo_read leaves memo empty. Either way
  // description_text falls back to the one-line description.
  if (found && item.dbtext > 0) {
    std::vector<char> buffer(kBufferSize);
    if (memo_read(catalog.table, item.dbtext, buffer.data(), buffer.size()) >= 0) memo = buffer.data();
  }
  std::string text = found ? description_text(memo, std::string_view(item.nomencla, strnlen(item.nomencla, 35)))
                           : std::string("There is no item with that number.");

  for (int16_t row = 9; row <= 22; ++row) door_clear_line(row);
  door_gotoxy(10, 1);
  door_set_colour(12);
  door_puts_ansi(std::string(78, '-'));
  door_gotoxy(11, 1);
  door_set_colour(14);
  door_puts_ansi("Extended Description for item number ");
  door_set_colour(10);
  door_puts_ansi(typed);

  door_set_colour(15);
  std::vector<std::string> rows = description_rows(text, kRowsShown);
  // All ten rows 12-21 are visited, but only rows that have text are written.
  for (size_t i = 0; i < kRowsShown; ++i) {
    door_gotoxy(static_cast<int16_t>(12 + i), 1);
    if (i < rows.size()) door_puts_ansi(rows[i]);
  }

  door_gotoxy(23, 1);
  door_set_colour(10);
  door_press_enter();
  door_session.door_input_buffer[0] = 0;

  for (int16_t row = 9; row <= 22; ++row) door_clear_line(row);
  // The list rows under the view are drawn again only when the page had reached row 10, that is,
  // when it had lines in the covered area.
  if (page.reached() >= 10) page.redraw(9, 20);
}
