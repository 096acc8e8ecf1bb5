#include "store/page_lines.h"

#include "door/door.h"

namespace {

constexpr int kRows = 26;
PageLine recorded[kRows];
bool present[kRows] = {};
int16_t reached = 0;

}  // namespace

void draw_page_line(int16_t row, const PageLine& line) {
  door_gotoxy(row, 2);
  for (const LinePart& part : line) {
    if (part.colour >= 0) door_set_colour(part.colour);
    if (part.codes) {
      door_puts_codes(part.text);
    } else {
      door_puts_ansi(part.text);
    }
  }
}

void page_lines_clear() {
  for (int i = 0; i < kRows; ++i) {
    recorded[i].clear();
    present[i] = false;
  }
  reached = 0;
}

void page_lines_set(int16_t row, const PageLine& line) {
  if (row < 1 || row >= kRows) return;
  recorded[row] = line;
  present[row] = true;
}

void page_lines_redraw(int16_t first, int16_t last) {
  for (int16_t row = first; row <= last; ++row) {
    if (row >= 1 && row < kRows && present[row]) draw_page_line(row, recorded[row]);
  }
}

void page_lines_set_reached(int16_t row) { reached = row; }
int16_t page_lines_reached() { return reached; }
