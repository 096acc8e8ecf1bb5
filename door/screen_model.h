// The sysop's local screen as a PC text screen: 80 x 25 cells of a CP437
// character and a PC attribute (foreground in the low nibble, background and
// blink in the high one).  Rows 1 to `window_bottom` (normally 23) are the
// session window; writes scroll only that window, so the status lines in rows
// 24-25 stay put.  The model interprets the ANSI sequences the door sends, as
// a DOS console ANSI driver did; the local console draws it on the terminal.
#pragma once

#include <cstdint>
#include <string_view>

struct ScreenCell {
  uint8_t ch = ' ';
  uint8_t attr = 7;
  bool operator==(const ScreenCell&) const = default;
};

class ScreenModel {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  ScreenModel() { clear_all(); }

  // Blanks every cell in attribute 7 and homes the cursor.
  void clear_all();

  // Writes bytes at the cursor in the current attribute.  With
  // `interpret_ansi` ESC sequences act (colour, cursor, clearing); without it
  // ESC shows as its picture, as the BIOS teletype did.  An escape sequence
  // may be split across calls.
  void write(std::string_view bytes, bool interpret_ansi);

  // Writes text straight into cells from (row, col), ignoring the window and
  // the cursor: the status lines.  Text past column 80 wraps to the next row.
  void put_text(int row, int col, std::string_view text, uint8_t attr);

  const ScreenCell& cell(int row, int col) const { return cells_[rows_[row - 1]][col - 1]; }
  int row() const { return row_; }
  int col() const { return col_; }
  void move_cursor(int row, int col);

  uint8_t attr() const { return attr_; }
  void set_attr(uint8_t attr) { attr_ = attr; }

  int window_bottom() const { return window_bottom_; }
  void set_window_bottom(int row) { window_bottom_ = row < 1 ? 1 : row > kRows ? kRows : row; }

  // Rows changed since the last take_dirty_rows(), one bit per row (bit 0 =
  // row 1); the call clears them.
  uint32_t take_dirty_rows() {
    uint32_t d = dirty_;
    dirty_ = 0;
    return d;
  }
  void mark_all_dirty() { dirty_ = (1u << kRows) - 1; }
  // Rows or bells not yet taken.
  bool changed() const { return dirty_ != 0 || bells_ != 0; }

  // BEL characters written since the last call; the call resets the count.
  int take_bells() {
    int b = bells_;
    bells_ = 0;
    return b;
  }

 private:
  void put_char(uint8_t c);
  void line_feed();
  void scroll_window();
  void clear_cells(int row, int from_col, int to_col);
  void csi(char final);
  void sgr();
  int param(int i, int otherwise) const;
  void mark(int row) { dirty_ |= 1u << (row - 1); }

  ScreenCell* line(int row) { return cells_[rows_[row - 1]]; }

  ScreenCell cells_[kRows][kCols];
  // Screen row -> line of cells_: scrolling the window turns this over
  // instead of moving every cell.
  int rows_[kRows] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
  int row_ = 1, col_ = 1;
  int saved_row_ = 1, saved_col_ = 1;
  uint8_t attr_ = 7;
  int window_bottom_ = 23;
  uint32_t dirty_ = 0;
  int bells_ = 0;

  enum class Parse { Text, Escape, Csi } parse_ = Parse::Text;
  static constexpr int kMaxParams = 8;
  int params_[kMaxParams] = {};
  int param_count_ = 0;
  bool private_mode_ = false;
};
