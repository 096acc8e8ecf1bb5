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

// The list page on the screen now, kept by the list that draws it (browsing
// or the text search) and handed to the item prompt under it.
class ListPage {
 public:
  void clear();
  // Records what was drawn at `row`.
  void set(int16_t row, const PageLine& line);
  // Draws again the recorded lines of rows first..last.
  void redraw(int16_t first, int16_t last) const;
  // The row the page had reached (the next free row), set by the list.
  void set_reached(int16_t row) { reached_ = row; }
  int16_t reached() const { return reached_; }

 private:
  static constexpr int kRows = 26;
  PageLine recorded_[kRows];
  bool present_[kRows] = {};
  int16_t reached_ = 0;
};
