// What a list page wrote in each row, so that a view drawn over the middle of
// the page (an item's description) can put the rows back exactly as they were.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One piece of a line: a door colour (or -1 for none) and text written with
// door_puts_ansi (or door_puts_codes when `codes`).
struct LinePart {
  int16_t colour = -1;
  std::string text;
  bool codes = false;
};

using PageLine = std::vector<LinePart>;

// Writes a line at (row, column 2).
void draw_page_line(int16_t row, const PageLine& line);

// The rows of the page on the screen now.
void page_lines_clear();
void page_lines_set(int16_t row, const PageLine& line);
// Draws again the recorded lines of rows first..last.
void page_lines_redraw(int16_t first, int16_t last);
// The row the page had reached (the next free row), set by the list.
void page_lines_set_reached(int16_t row);
int16_t page_lines_reached();
