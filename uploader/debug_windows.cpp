/*
 * Keeps a model of the 25 x 80 screen as cells, each a byte and an attribute, and three windows
 * that write into rectangles of it. Every cell change updates the model and appends a cursor move,
 * an attribute and a glyph to a pending buffer. Each drawing call then flushes that buffer to the
 * output descriptor. Calls find their window through usable(), so a number out of range or a
 * window not yet open gives an error code, while an open window without a place accepts calls and
 * draws nothing.
 */
#include "uploader/debug_windows.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/cp437.h"
#include "uploader/serial_port.h"

namespace {

struct Cell {
  uint8_t c = ' ';
  uint8_t attribute = kAttributeNormal;
};

struct Window {
  bool open = false;
  bool placed = false;  // has a rectangle on the screen
  int top = 0, left = 0, bottom = 0, right = 0;
  int row = 0, column = 0;  // cursor, relative to the rectangle
  uint8_t attribute = kAttributeNormal;
};

Cell screen[kScreenRows][kScreenColumns];
Window windows[kWindowCount];
int output_fd = 1;
std::string pending;  // drawing not yet written

Window* window_at(int w) { return w >= 0 && w < kWindowCount ? &windows[w] : nullptr; }

void draw_cell(int row, int column) {
  const Cell& cell = screen[row][column];
  char move[48];
  // ANSI rows and columns count from 1, so cell (0,0) becomes ESC[1;1H. Reverse is drawn as 0;7
  // and any other attribute as plain 0, which also clears what the previous cell set.
  std::snprintf(move, sizeof move, "\x1b[%d;%dH\x1b[%sm", row + 1, column + 1,
                cell.attribute == kAttributeReverse ? "0;7" : "0");
  pending += move;
  pending += cell.c < 0x80 ? std::string(1, static_cast<char>(cell.c)) : cp437_glyph(cell.c);
}

void flush_drawing() {
  if (pending.empty()) return;
  // Ending with a reset leaves the terminal plain for whatever is printed next.
  pending += "\x1b[0m";
  if (output_fd >= 0) {
    std::fflush(stdout);  // keep order with what the program printed itself
    size_t done = 0;
    while (done < pending.size()) {
      ssize_t n = ::write(output_fd, pending.data() + done, pending.size() - done);
      if (n < 0 && errno == EINTR) continue;
      // A failed or zero-byte write drops the rest; pending is cleared either way, so a broken
      // output never makes it grow.
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
  }
  pending.clear();
}

// No bounds check here: callers reach it only for placed windows, whose rectangle window_open
// found on the screen, with the cursor kept inside it.
void set_cell(const Window& w, int row, int column, uint8_t c) {
  int r = w.top + row, col = w.left + column;
  screen[r][col] = Cell{c, w.attribute};
  draw_cell(r, col);
}

void blank_row(const Window& w, int row) {
  for (int col = 0; col <= w.right - w.left; ++col) set_cell(w, row, col, ' ');
}

// Shifts each row of the rectangle up by one and redraws it, then blanks the bottom row in the
// window's current attribute; cells outside the rectangle stay as they are.
void scroll_up(Window& w) {
  for (int r = w.top; r < w.bottom; ++r)
    for (int col = w.left; col <= w.right; ++col) {
      screen[r][col] = screen[r + 1][col];
      draw_cell(r, col);
    }
  blank_row(w, w.bottom - w.top);
}

void line_feed(Window& w) {
  if (w.row < w.bottom - w.top) {
    ++w.row;
  } else {
    scroll_up(w);
  }
}

void put_char(Window& w, uint8_t c) {
  const int width = w.right - w.left + 1;
  switch (c) {
    case '\b':
      if (w.column > 0) --w.column;
      set_cell(w, w.row, w.column, ' ');
      return;
    case '\n':
      // A new line, as the messages (which end in "\n" alone) are meant to read;
      // a bare line feed would leave them as a staircase.
      w.column = 0;
      line_feed(w);
      return;
    case '\r':
      w.column = 0;
      return;
    default:
      break;
  }
  // Other control bytes and DEL show as blanks; bytes from 0x80 up are stored as they are and
  // drawn as CP437 glyphs.
  if (c < 32 || c == 127) c = ' ';
  set_cell(w, w.row, w.column, c);
  // Writing the last column wraps at once: a 10-wide window at column 9 goes to column 0 of the
  // next row, scrolling if that was the bottom row.
  if (++w.column >= width) {
    w.column = 0;
    line_feed(w);
  }
}

// The window behind a number, or the error for it.
int usable(int w, Window*& out) {
  out = window_at(w);
  if (!out) return WINDOW_NO_SUCH;
  if (!out->open) return WINDOW_NOT_OPEN;
  return 0;
}

}  // namespace

int window_open(int w, int top, int left, int bottom, int right) {
  Window* win = window_at(w);
  if (!win) return WINDOW_NO_SUCH;
  if (win->open) return WINDOW_ALREADY_OPEN;
  win->open = true;
  win->placed = top >= 0 && left >= 0 && bottom < kScreenRows && right < kScreenColumns && top <= bottom &&
                left <= right;
  win->top = top;
  win->left = left;
  win->bottom = bottom;
  win->right = right;
  win->row = win->column = 0;
  return 0;
}

int window_set_attribute(int w, uint8_t attribute) {
  Window* win;
  if (int rc = usable(w, win)) return rc;
  win->attribute = attribute;
  return 0;
}

int window_clear(int w) {
  Window* win;
  if (int rc = usable(w, win)) return rc;
  win->row = win->column = 0;
  if (!win->placed) return 0;
  for (int r = 0; r <= win->bottom - win->top; ++r) blank_row(*win, r);
  flush_drawing();
  return 0;
}

int window_put_char(int w, uint8_t c) {
  Window* win;
  if (int rc = usable(w, win)) return rc;
  if (!win->placed) return 0;
  put_char(*win, c);
  flush_drawing();
  return 0;
}

int window_write(int w, std::string_view text) {
  Window* win;
  if (int rc = usable(w, win)) return rc;
  if (!win->placed) return 0;
  for (char c : text) put_char(*win, static_cast<uint8_t>(c));
  flush_drawing();
  return 0;
}

int window_move(int w, int row, int column) {
  Window* win;
  if (int rc = usable(w, win)) return rc;
  if (!win->placed) return 0;
  // A position outside the rectangle is ignored and still reports success, so the cursor stays
  // inside the window.
  if (row < 0 || column < 0 || row > win->bottom - win->top || column > win->right - win->left) return 0;
  win->row = row;
  win->column = column;
  return 0;
}

int window_read_line(int w, int max_length, std::string& text) {
  Window* win;
  text.clear();
  if (int rc = usable(w, win)) return rc;
  // An unplaced window still reads keys; only the echo is dropped. A max_length of 0 or less gives
  // an empty text at once.
  for (;;) {
    if (static_cast<int>(text.size()) >= max_length) break;
    int key = SioKeyFetch();
    if (key == '\r' || key == '\n') break;
    if (key == 27 || key == 24 || (key == 0 && sio_keyboard_gone())) {
      text.clear();
      break;
    }
    if (key == '\b' || key == 127) {
      if (!text.empty()) {
        text.pop_back();
        window_put_char(w, '\b');
      }
      continue;
    }
    // Any other key is ignored.
    if (key >= 32 && key < 127) {
      text.push_back(static_cast<char>(key));
      window_put_char(w, static_cast<uint8_t>(key));
    }
  }
  return 0;
}

bool window_is_open(int w) {
  Window* win = window_at(w);
  return win && win->open;
}

void windows_close_all() {
  for (Window& w : windows) w = Window{};
}

void windows_set_output(int fd) { output_fd = fd; }

char screen_char(int row, int column) {
  if (row < 0 || row >= kScreenRows || column < 0 || column >= kScreenColumns) return 0;
  return static_cast<char>(screen[row][column].c);
}

uint8_t screen_attribute(int row, int column) {
  if (row < 0 || row >= kScreenRows || column < 0 || column >= kScreenColumns) return 0;
  return screen[row][column].attribute;
}

std::string screen_row_text(int row) {
  std::string text;
  for (int col = 0; col < kScreenColumns; ++col) text.push_back(screen_char(row, col));
  return text;
}
