// The uploader's three debug windows on the 80 x 25 screen: the trace of the
// line (0), the program's messages (1) and the status line (2).  The screen is
// kept as a model of cells and every change is drawn on the terminal with ANSI
// sequences; bytes from the line are shown as the PC shows them (CP437).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum : int { WINDOW_TRACE = 0, WINDOW_MESSAGES = 1, WINDOW_STATUS = 2 };
constexpr int kWindowCount = 3;
constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;

constexpr uint8_t kAttributeNormal = 0x07;
constexpr uint8_t kAttributeReverse = 0x70;

// Window errors.
enum : int { WINDOW_NO_SUCH = -1, WINDOW_NOT_OPEN = -2, WINDOW_ALREADY_OPEN = -3 };

// Opens a window on a rectangle (rows and columns from 0, inclusive).  A
// rectangle off the screen leaves the window open but without a place, and
// whatever is written to it is dropped.
int window_open(int window, int top, int left, int bottom, int right);
int window_set_attribute(int window, uint8_t attribute);
// Blanks the window in its attribute and homes its cursor.
int window_clear(int window);
int window_put_char(int window, uint8_t c);
int window_write(int window, std::string_view text);
// Cursor position inside the window, from 0.
int window_move(int window, int row, int column);
// Reads keys (echoed into the window) until Enter, Escape or Ctrl-X or until
// `max_length` characters; Backspace removes the last one.  Escape and Ctrl-X
// give an empty text.
int window_read_line(int window, int max_length, std::string& text);
bool window_is_open(int window);
// Closes every window (the screen model is kept).
void windows_close_all();

// Where drawing goes (default: standard output); -1 draws nothing.
void windows_set_output(int fd);

// The screen model, for tests.
char screen_char(int row, int column);
uint8_t screen_attribute(int row, int column);
std::string screen_row_text(int row);
