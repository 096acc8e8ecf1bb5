/*
 * Keeps the sysop's PC text screen as cells and feeds every byte the door sends through a small
 * state machine. write() moves between the Text, Escape and Csi states and collects numeric
 * parameters until a final byte reaches csi(), which calls sgr() for colour or moves the cursor
 * and clears cells. Plain bytes go to put_char(), which writes through line() and wraps into
 * line_feed(). line_feed() scrolls only rows 1 to window_bottom_, and it does so by turning the
 * rows_ index over. Each write marks its screen row in dirty_ so the console can redraw just those
 * rows.
 */
#include "door/screen_model.h"

#include <algorithm>

namespace {

// ANSI colour order (red = 1, blue = 4) to PC order (blue = 1, red = 4); the
// mapping is its own inverse.
constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

void ScreenModel::clear_all() {
  // Blanks all 25 lines of cells_ in whatever order rows_ holds them; the row mapping itself is
  // left as it stands.
  for (auto& row : cells_) std::fill(std::begin(row), std::end(row), ScreenCell{});
  row_ = col_ = 1;
  // Clearing marks no single row, so the whole screen is flagged for redraw.
  mark_all_dirty();
}

void ScreenModel::move_cursor(int row, int col) {
  // Limits the cursor to the whole screen, including the status rows, unlike the ESC[H path, which
  // stops at the window bottom.
  row_ = clamp(row, 1, kRows);
  col_ = clamp(col, 1, kCols);
}

void ScreenModel::clear_cells(int row, int from_col, int to_col) {
  ScreenCell* cells = line(row);
  // Cleared cells take the current attribute, so a clear after a background colour change fills
  // with that colour; columns are 1-based and inclusive.
  for (int c = from_col; c <= to_col; ++c) cells[c - 1] = ScreenCell{' ', attr_};
  mark(row);
}

void ScreenModel::scroll_window() {
  // With window_bottom_ 23, screen rows 2 to 23 move up one slot, and the storage line of old row
  // 1 becomes row 23 and is blanked; the entries for rows 24 and 25 are never touched.
  int top = rows_[0];
  for (int r = 1; r < window_bottom_; ++r) {
    rows_[r - 1] = rows_[r];
    mark(r);
  }
  rows_[window_bottom_ - 1] = top;
  // The new bottom line is blanked in attribute 7, not in the current attribute.
  std::fill(cells_[top], cells_[top] + kCols, ScreenCell{});
  mark(window_bottom_);
}

// A line feed on the window's bottom row (or below it) scrolls the window.
void ScreenModel::line_feed() {
  // A cursor placed below the window by move_cursor also scrolls the window here and comes back to
  // the window's bottom row.
  if (row_ >= window_bottom_) {
    scroll_window();
    row_ = window_bottom_;
  } else {
    ++row_;
  }
}

void ScreenModel::put_char(uint8_t c) {
  line(row_)[col_ - 1] = ScreenCell{c, attr_};
  mark(row_);
  // Writing column 80 wraps at once, so the 80th character on the window's bottom row already
  // scrolls the window.
  if (++col_ > kCols) {
    col_ = 1;
    line_feed();
  }
}

void ScreenModel::put_text(int row, int col, std::string_view text, uint8_t attr) {
  // Neither the cursor nor the window is used here: the text never scrolls anything and simply
  // stops after row 25.
  row = clamp(row, 1, kRows);
  col = clamp(col, 1, kCols);
  for (char ch : text) {
    if (row > kRows) break;
    line(row)[col - 1] = ScreenCell{static_cast<uint8_t>(ch), attr};
    mark(row);
    if (++col > kCols) {
      col = 1;
      ++row;
    }
  }
}

int ScreenModel::param(int i, int otherwise) const {
  // A parameter of zero counts as missing, so ESC[0A moves one row, the same as ESC[A.
  return i < param_count_ && params_[i] > 0 ? params_[i] : otherwise;
}

void ScreenModel::sgr() {
  if (param_count_ == 0) {
    attr_ = 7;
    return;
  }
  for (int i = 0; i < param_count_; ++i) {
    int p = params_[i];
    // PC attribute bits: 0-2 foreground, 0x08 bright, 4-6 background, 0x80 blink. Code 7 swaps
    // foreground and background and keeps bright and blink; for example 0x1E becomes 0x08 | 0x60 |
    // 0x01 = 0x69.
    if (p == 0) attr_ = 7;
    else if (p == 1) attr_ |= 0x08;
    else if (p == 5) attr_ |= 0x80;
    else if (p == 7) attr_ = static_cast<uint8_t>((attr_ & 0x88) | ((attr_ & 0x07) << 4) | ((attr_ >> 4) & 0x07));
    else if (p == 22) attr_ &= ~0x08;
    else if (p == 25) attr_ &= ~0x80;
    else if (p >= 30 && p <= 37) attr_ = static_cast<uint8_t>((attr_ & 0xF8) | kAnsiToPc[p - 30]);
    else if (p == 39) attr_ = static_cast<uint8_t>((attr_ & 0xF8) | 7);
    else if (p >= 40 && p <= 47) attr_ = static_cast<uint8_t>((attr_ & 0x8F) | (kAnsiToPc[p - 40] << 4));
    else if (p == 49) attr_ &= 0x8F;
  }
}

void ScreenModel::csi(char final) {
  if (private_mode_) return;  // terminal modes: nothing on a PC screen
  switch (final) {
    case 'm': sgr(); break;
    case 'H':
    case 'f':
      // Rows below the window are held to its bottom, so text written there
      // cannot overwrite the status lines.
      row_ = clamp(param(0, 1), 1, window_bottom_);
      col_ = clamp(param(1, 1), 1, kCols);
      break;
    case 'A': row_ = clamp(row_ - param(0, 1), 1, window_bottom_); break;
    case 'B': row_ = clamp(row_ + param(0, 1), 1, window_bottom_); break;
    case 'C': col_ = clamp(col_ + param(0, 1), 1, kCols); break;
    case 'D': col_ = clamp(col_ - param(0, 1), 1, kCols); break;
    case 'J':
      // ESC[J clears only the window rows, whatever its parameter, and homes the cursor.
      for (int r = 1; r <= window_bottom_; ++r) clear_cells(r, 1, kCols);
      row_ = col_ = 1;
      break;
    // ESC[K clears from the cursor to the end of the line, whatever its parameter.
    case 'K': clear_cells(row_, col_, kCols); break;
    case 's': saved_row_ = row_; saved_col_ = col_; break;
    // Restores the saved position without clamping; with nothing saved it is row 1, column 1.
    case 'u': row_ = saved_row_; col_ = saved_col_; break;
    default: break;
  }
}

void ScreenModel::write(std::string_view bytes, bool interpret_ansi) {
  for (char ch : bytes) {
    uint8_t c = static_cast<uint8_t>(ch);
    // parse_ and the parameters are members, so a sequence split across write() calls picks up
    // where it stopped.
    if (parse_ == Parse::Escape) {
      if (c == '[') {
        parse_ = Parse::Csi;
        param_count_ = 0;
        private_mode_ = false;
        std::fill(std::begin(params_), std::end(params_), 0);
        continue;
      }
      // The ESC is dropped, and the byte after it falls through to the switch below as ordinary
      // text.
      parse_ = Parse::Text;  // not a sequence this console knows: shown
    } else if (parse_ == Parse::Csi) {
      if (c >= '0' && c <= '9') {
        // The first digit or ';' opens parameter 1; "ESC[;5H" gives params {0, 5} with count 2, so
        // the row defaults to 1.
        if (param_count_ == 0) param_count_ = 1;
        int& p = params_[param_count_ - 1];
        // Values stop growing once they reach 10000, so a long run of digits stays below 100000.
        if (p < 10000) p = p * 10 + (c - '0');
      } else if (c == ';') {
        if (param_count_ == 0) param_count_ = 1;
        // Past eight parameters, further digits accumulate into the eighth.
        if (param_count_ < kMaxParams) ++param_count_;
      } else if (c == '?' || c == '=' || c == '>') {
        private_mode_ = true;
      } else if (c >= 0x40 && c <= 0x7E) {
        csi(static_cast<char>(c));
        parse_ = Parse::Text;
      } else if (c < 0x20 || c > 0x7E) {
        parse_ = Parse::Text;  // a broken sequence ends; the byte is shown below
      } else {
        continue;  // intermediate bytes
      }
      // Only a control byte below 0x20 that ended a sequence goes on to the switch.
      if (parse_ == Parse::Csi || c >= 0x40) continue;
    }
    switch (c) {
      case 7: ++bells_; break;
      // Backspace only moves left, erases nothing and stops at column 1.
      case 8: if (col_ > 1) --col_; break;
      case 10: line_feed(); break;
      case 13: col_ = 1; break;
      case 27:
        if (interpret_ansi) parse_ = Parse::Escape;
        else put_char(c);
        break;
      case 9:
        if (interpret_ansi) {
          // Tab stops are columns 1, 9, 17 and so on: from column 3 spaces fill 3 to 8 and the
          // cursor lands on 9. At column 80 a single space wraps the line and the loop ends on
          // column 1.
          do put_char(' '); while ((col_ - 1) % 8 != 0 && col_ != 1);
          break;
        }
        put_char(c);
        break;
      default: put_char(c); break;
    }
  }
}
