/*
 * Keeps one screen model for the sysop and draws it on whoever may be watching: the process's own
 * terminal, console programs attached to the node's socket, or both. Session output enters the
 * model only while the display is on and someone could look. A flush renders the dirty rows plus
 * one bell, and note_drawn records the cursor so that a move alone still calls for a drawing. The
 * event loop calls local_console_poll_fds, then local_console_polled with the same array, and
 * local_console_turn, which paces drawing to once per 20 ms while output streams.
 */
#include "door/local_console.h"

#include <algorithm>
#include <string>

#include "door/console_info.h"
#include "door/console_render.h"
#include "door/console_terminal.h"
#include "door/console_viewers.h"
#include "door/session.h"
#include "platform/tick_clock.h"

namespace {

struct Console {
  ScreenModel model;
  bool bell_off = false;      // the sysop silenced the local bell (caller alarm toggle)
  int key_source = 0;         // where the last key came from
  int64_t last_draw_ns = 0;
  int drawn_row = 0, drawn_col = 0, drawn_attr = -1;  // the cursor as last drawn
  bool terminal_polled = false;  // the terminal heads the poll set
};

Console console;

// While output streams, the screen is drawn at most this often: each drawing
// costs the whole of every changed row.
constexpr int64_t kDrawEveryNs = 20 * 1000000;

// Someone may see the screen: the model is kept then, so that a console
// attaching later shows the whole of it.
bool someone_may_look() { return terminal_active() || viewers_serving(); }
// Someone sees it now: the changes are drawn.
bool someone_looks() { return terminal_active() || viewers_watching(); }

// Compared with the cursor as last drawn, so a move or an attribute change with no changed row
// still needs a drawing.
bool cursor_moved() {
  const ScreenModel& m = console.model;
  return m.row() != console.drawn_row || m.col() != console.drawn_col || m.attr() != console.drawn_attr;
}

void show(std::string_view bytes) {
  if (terminal_active()) terminal_write(bytes);
  if (viewers_serving()) viewers_broadcast(bytes);
}

void note_drawn() {
  console.last_draw_ns = clock_now_ns();
  console.drawn_row = console.model.row();
  console.drawn_col = console.model.col();
  console.drawn_attr = console.model.attr();
}

bool drawing_due() { return someone_looks() && (console.model.changed() || cursor_moved()); }

}  // namespace

bool local_console_open(int fd) {
  if (!terminal_open(fd)) return false;
  local_console_redraw();
  return true;
}

bool local_console_serve(std::string_view node) { return viewers_open(node, console.model, console_info_now); }

void local_console_close() {
  local_console_flush();
  // Resets attributes and puts the cursor below the 25-row screen before the terminal is given
  // back.
  if (terminal_active()) terminal_write("\x1b[0m\x1b[25;1H\r\n");
  terminal_close();
  std::string farewell = door_closing_message(door_session.door_exit_reason);
  // CR, LF and bell characters are stripped before the closing message goes to attached consoles.
  std::erase_if(farewell, [](char c) { return c == '\r' || c == '\n' || c == '\a'; });
  viewers_close(farewell);
}

bool local_console_active() { return terminal_active() || viewers_watching(); }
int local_console_fd() { return terminal_fd(); }

ScreenModel& local_screen() { return console.model; }

void local_write(std::string_view bytes, bool interpret_ansi) {
  // Nobody would see the model: keep the door fast.
  if (!door_session.door_display_on || !someone_may_look()) return;
  console.model.write(bytes, interpret_ansi);
}

void local_console_flush() {
  int bells = console.model.take_bells();
  uint32_t dirty = console.model.take_dirty_rows();
  // With nobody looking, or no row, bell or cursor move pending, nothing is drawn and note_drawn
  // is skipped.
  if (!someone_looks() || (dirty == 0 && bells == 0 && !cursor_moved())) return;
  std::string out = render_rows(console.model, dirty);
  // Any number of bells since the last drawing becomes a single BEL, and none while the sysop has
  // the bell off.
  if (bells > 0 && !console.bell_off) out += '\a';
  show(out);
  note_drawn();
}

void local_console_redraw() {
  if (!terminal_active()) return;
  // The whole screen is drawn next, so the pending dirty rows are dropped.
  console.model.take_dirty_rows();
  terminal_write(render_screen(console.model));
  note_drawn();
}

uint16_t local_console_key() {
  // The terminal's keys come first; attached consoles are asked only when it has none.
  if (uint16_t key = terminal_key()) {
    console.key_source = 0;
    return key;
  }
  ViewerKey typed;
  if (!viewers_next_key(typed)) return 0;
  console.key_source = typed.viewer;
  return typed.key;
}

int local_console_key_source() { return console.key_source; }

int local_console_turn() {
  int due = -1;
  // Keeps the smallest non-negative delay; a source returning -1 has nothing due.
  auto sooner = [&due](int ms) {
    if (ms >= 0) due = due < 0 ? ms : std::min(due, ms);
  };
  int escape = terminal_ms_for_escape();
  // An escape wait that is already over is ended now rather than scheduled.
  if (escape == 0) terminal_escape_timeout();
  else sooner(escape);
  if (drawing_due()) {
    int64_t since = clock_now_ns() - console.last_draw_ns;
    if (since >= kDrawEveryNs) local_console_flush();
    else sooner(static_cast<int>((kDrawEveryNs - since + 999999) / 1000000));
  }
  sooner(viewers_turn());
  return due;
}

size_t local_console_poll_fds(pollfd* fds, size_t room) {
  size_t n = 0;
  // Remembered so local_console_polled knows whether fds[0] is the terminal or the first console's
  // descriptor.
  console.terminal_polled = terminal_fd() >= 0 && room > 0;
  if (console.terminal_polled) fds[n++] = {terminal_fd(), POLLIN, 0};
  return n + viewers_poll_fds(fds + n, room - n);
}

void local_console_polled(const pollfd* fds, size_t n) {
  size_t first = 0;
  if (console.terminal_polled && n > 0) {
    // Any event on the terminal, error or hang-up included, leads to terminal_read.
    if (fds[0].revents) terminal_read();
    first = 1;
  }
  viewers_polled(fds + first, n - first);
}

void local_console_suspend() {
  if (!terminal_active()) return;
  local_console_flush();
  // The cursor is left at row 23 with plain attributes for the program that runs next.
  terminal_write("\x1b[0m\x1b[23;1H");
  terminal_suspend();
}

void local_console_resume() {
  if (!terminal_active()) return;
  terminal_resume();
  local_console_redraw();
}

void local_console_set_bell_off(bool off) { console.bell_off = off; }
bool local_console_bell_off() { return console.bell_off; }

void local_console_speaker(bool on) {
  // Switching the speaker off sends nothing; a bell goes to the terminal and every attached
  // console whatever bell_off says.
  if (on) show("\a");
}
