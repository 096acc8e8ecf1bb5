/*
 * draw_page_line writes each LinePart in order from column 2. ListPage keeps a copy of what was
 * drawn on rows 1-25, with a flag per row, so redraw puts back only the rows that set recorded.
 */
#include "store/page_lines.h"

#include "door/door.h"

void draw_page_line(int16_t row, const PageLine& line) {
  door_gotoxy(row, 2);
  for (const LinePart& part : line) {
    // A colour of -1 keeps whatever colour is current.
    if (part.colour >= 0) door_set_colour(part.colour);
    if (part.codes) {
      door_puts_codes(part.text);
    } else {
      door_puts_ansi(part.text);
    }
  }
}

void ListPage::clear() {
  for (int i = 0; i < kRows; ++i) {
    recorded_[i].clear();
    present_[i] = false;
  }
  reached_ = 0;
}

void ListPage::set(int16_t row, const PageLine& line) {
  // Row 0 and rows from 26 on are not recorded, which keeps the index inside the 26-slot arrays.
  if (row < 1 || row >= kRows) return;
  recorded_[row] = line;
  present_[row] = true;
}

void ListPage::redraw(int16_t first, int16_t last) const {
  for (int16_t row = first; row <= last; ++row) {
    if (row >= 1 && row < kRows && present_[row]) draw_page_line(row, recorded_[row]);
  }
}
