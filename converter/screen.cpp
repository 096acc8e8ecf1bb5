/*
 * Buffers all program output in `pending` and writes it to standard output in one of two styles,
 * chosen once by screen_start. On a terminal, ANSI cursor moves place text at a column and row.
 * Otherwise each row is composed in plain_line and emitted as one trimmed line when the row
 * changes or running text arrives. screen_start is called first, since it sets `terminal` and the
 * flush clock; earlier calls would fall back to plain output. The signal functions touch only
 * cursor_hidden and write directly, leaving pending alone.
 */
#include "converter/screen.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <csignal>
#include <string>

#include "converter/stop_flag.h"

namespace {

constexpr char kShowCursor[] = "\x1b[?25h";
constexpr char kHideCursor[] = "\x1b[?25l";
// Once 16384 bytes are pending, they are written even off a terminal.
constexpr size_t kFlushAt = 16384;
constexpr auto kFlushEvery = std::chrono::milliseconds(50);
constexpr size_t kPlainWidth = 80;

bool terminal = false;
// cursor_hidden is sig_atomic_t because signal handlers read and change it. Its values are 0 for
// shown, 1 for hidden, and 2 for shown by a stop signal and to be hidden again.
volatile sig_atomic_t cursor_hidden = 0;  // 2: shown while the program is stopped
std::string pending;  // bytes not yet written
std::chrono::steady_clock::time_point last_flush;

// Plain output: the row being composed.
int plain_row = 0;
std::string plain_line;

void write_all(const char* bytes, size_t size) {
  while (size > 0) {
    ssize_t done = ::write(STDOUT_FILENO, bytes, size);
    // Ctrl-C while the terminal holds output back (Ctrl-S) must not leave
    // the program waiting to write: what was not written is dropped.
    if (done < 0 && errno == EINTR && stop_requested() == 0) continue;
    // A write that returns zero, or fails with anything other than an interrupt, drops the rest of
    // the buffer.
    if (done <= 0) return;  // a closed pipe or a gone terminal: the work goes on
    bytes += done;
    size -= static_cast<size_t>(done);
    if (stop_requested() != 0) return;
  }
}

void flush_pending() {
  write_all(pending.data(), pending.size());
  pending.clear();
  // The flush time is reset even when the write failed, so terminal throttling keeps its pace.
  last_flush = std::chrono::steady_clock::now();
}

// On a terminal, progress shows while it happens; a file gets big writes.
void maybe_flush() {
  if (pending.size() >= kFlushAt) {
    flush_pending();
  } else if (terminal && std::chrono::steady_clock::now() - last_flush >= kFlushEvery) {
    flush_pending();
  }
}

void end_plain_row() {
  if (plain_row != 0) {
    // Trailing blanks are trimmed, and a row that is all blanks produces no line at all. Row 0
    // means nothing is being composed.
    size_t end = plain_line.find_last_not_of(' ');
    if (end != std::string::npos) {
      pending.append(plain_line, 0, end + 1);
      pending += "\r\n";
    }
  }
  plain_row = 0;
  plain_line.clear();
}

void plain_at(int column, int row, std::string_view text) {
  if (row != plain_row) {
    end_plain_row();
    plain_row = row;
  }
  // Columns are 1-based like the terminal's; column 0 or below writes from the first cell. Control
  // characters are skipped without taking a cell, and text past column 80 is cut. For example,
  // screen_at(16, 7, "123") puts the digits at indexes 15 to 17 of row 7's line.
  size_t at = column > 0 ? static_cast<size_t>(column - 1) : 0;
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 32) continue;
    if (at >= kPlainWidth) break;
    if (plain_line.size() <= at) plain_line.resize(at + 1, ' ');
    plain_line[at++] = c;
  }
}

void cursor_to(int column, int row) {
  // Builds ESC [ row ; column H, the standard ANSI cursor-position sequence, with 1-based row and
  // column.
  char sequence[32] = "\x1b[";
  char* at = std::to_chars(sequence + 2, sequence + 12, row).ptr;
  *at++ = ';';
  at = std::to_chars(at, at + 10, column).ptr;
  *at++ = 'H';
  pending.append(sequence, static_cast<size_t>(at - sequence));
}

}  // namespace

void screen_start() {
  terminal = ::isatty(STDOUT_FILENO) == 1;
  last_flush = std::chrono::steady_clock::now();
  if (terminal) {
    // Clears the screen, homes the cursor and hides it. The flush happens at once, so the screen
    // is ready before the first progress text.
    pending += "\x1b[2J\x1b[H";
    pending += kHideCursor;
    cursor_hidden = 1;
    flush_pending();
  }
}

void screen_text(std::string_view text) {
  if (!terminal) end_plain_row();
  pending += text;
  maybe_flush();
}

void screen_question(std::string_view text) {
  screen_text(text);
  screen_flush();
  // When stdout is a file but stderr is a terminal, the question also goes to stderr so the person
  // typing sees it. The buffered copy keeps the question in the file.
  if (!terminal && ::isatty(STDERR_FILENO) == 1) {
    ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
    (void)ignored;
  }
}

void screen_answer(int first_char) {
  if (terminal) return;
  // In plain output the answer is echoed into the file: only a printable, non-blank first
  // character, then a line end. On a terminal, the terminal itself shows what was typed.
  if (first_char > 32 && first_char < 127) pending += static_cast<char>(first_char);
  pending += "\r\n";
}

void screen_at(int column, int row, std::string_view text) {
  if (terminal) {
    cursor_to(column, row);
    pending += text;
  } else {
    plain_at(column, row, text);
  }
  maybe_flush();
}

void screen_number_at(int column, int row, long number, std::string_view after) {
  // Called for every record: no formatting library, no allocation.
  char text[48];
  // The 24 bytes hold any long's digits and sign. At most 16 bytes of `after` follow, so
  // everything fits in text[48]; a longer `after` is cut.
  char* end = std::to_chars(text, text + 24, number).ptr;
  size_t extra = after.size() < 16 ? after.size() : 16;
  if (extra > 0) std::memcpy(end, after.data(), extra);
  screen_at(column, row, std::string_view(text, static_cast<size_t>(end - text) + extra));
}

void screen_clear_row(int row) {
  if (!terminal) return;
  cursor_to(1, row);
  // ESC [ K erases from the cursor to the end of the line; with the cursor at column 1, that is
  // the whole row.
  pending += "\x1b[K";
  maybe_flush();
}

void screen_move(int column, int row) {
  if (!terminal) return;
  cursor_to(column, row);
  maybe_flush();
}

void screen_spinner_at(int column, int row, char c) {
  // Off a terminal the spinner is dropped, not composed into the plain row.
  if (!terminal) return;
  screen_at(column, row, std::string_view(&c, 1));
}

void screen_flush() {
  if (!terminal) end_plain_row();
  flush_pending();
}

void screen_finish() {
  if (!terminal) end_plain_row();
  // Stopped by a signal: progress nobody will read must not stand between
  // the terminal and its cursor.
  if (terminal && stop_requested() != 0) pending.clear();
  if (cursor_hidden) {
    pending += kShowCursor;
    cursor_hidden = 0;
  }
  flush_pending();
}

void screen_restore_cursor_from_signal(bool hide_again_later) {
  if (cursor_hidden) {
    // Writes directly instead of through pending, because a handler must not touch the std::string
    // buffer. The result is ignored, since a handler has nothing to do about a failed write.
    ssize_t ignored = ::write(STDOUT_FILENO, kShowCursor, sizeof kShowCursor - 1);
    (void)ignored;
    cursor_hidden = hide_again_later ? 2 : 0;
  }
}

void screen_rehide_cursor_from_signal() {
  // Only a cursor shown by a restore with hide_again_later is hidden again. A cursor that
  // screen_finish showed (state 0) stays shown.
  if (cursor_hidden == 2) {
    ssize_t ignored = ::write(STDOUT_FILENO, kHideCursor, sizeof kHideCursor - 1);
    (void)ignored;
    cursor_hidden = 1;
  }
}
