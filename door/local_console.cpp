#include "door/local_console.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "door/local_keys.h"
#include "door/session.h"
#include "platform/cp437.h"
#include "platform/tick_clock.h"

namespace {

struct Console {
  int fd = -1;
  bool restore = false;
  termios saved{};
  termios raw{};
  int saved_flags = -1;
  ScreenModel model;
  LocalKeyDecoder keys;
  int64_t escape_since_ns = 0;  // when a lone ESC began to wait for the rest
  bool dead = false;            // the terminal went away
  bool bell_off = false;        // the sysop silenced the local bell (caller alarm toggle)
};

Console console;

constexpr int kEscapeWaitMs = 40;

// PC colour order to ANSI order.
constexpr char kPcToAnsi[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};

void append_attr(std::string& out, uint8_t attr) {
  out += "\x1b[0";
  if (attr & 0x08) out += ";1";
  if (attr & 0x80) out += ";5";
  out += ";3";
  out += kPcToAnsi[attr & 7];
  out += ";4";
  out += kPcToAnsi[(attr >> 4) & 7];
  out += 'm';
}

void append_position(std::string& out, int row, int col) {
  out += "\x1b[";
  out += std::to_string(row);
  out += ';';
  out += std::to_string(col);
  out += 'H';
}

// Writes everything, waiting a little for a slow terminal; a terminal that
// takes nothing for two seconds loses the rest rather than stopping the call.
void write_all(const std::string& out) {
  size_t done = 0;
  while (done < out.size() && !console.dead) {
    ssize_t n = ::write(console.fd, out.data() + done, out.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{console.fd, POLLOUT, 0};
      if (::poll(&p, 1, 2000) > 0) continue;
      return;
    }
    console.dead = true;
  }
}

}  // namespace

bool local_console_open(int fd) {
  if (fd < 0 || !::isatty(fd)) return false;
  console.fd = fd;
  console.dead = false;
  if (::tcgetattr(fd, &console.saved) == 0) {
    termios raw = console.saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    // Ctrl-C stays a signal (Ctrl-Break); the other signal keys are plain keys.
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    console.raw = raw;
    console.restore = ::tcsetattr(fd, TCSANOW, &raw) == 0;
  }
  console.saved_flags = ::fcntl(fd, F_GETFL);
  if (console.saved_flags >= 0) ::fcntl(fd, F_SETFL, console.saved_flags | O_NONBLOCK);
  local_console_redraw();
  return true;
}

void local_console_close() {
  if (console.fd < 0) return;
  local_console_flush();
  write_all("\x1b[0m\x1b[25;1H\r\n");
  if (console.restore) ::tcsetattr(console.fd, TCSADRAIN, &console.saved);
  if (console.saved_flags >= 0) ::fcntl(console.fd, F_SETFL, console.saved_flags);
  ::close(console.fd);
  console.fd = -1;
  console.restore = false;
}

void local_console_suspend() {
  if (console.fd < 0) return;
  local_console_flush();
  write_all("\x1b[0m\x1b[23;1H");
  if (console.restore) ::tcsetattr(console.fd, TCSADRAIN, &console.saved);
}

void local_console_resume() {
  if (console.fd < 0) return;
  if (console.restore) ::tcsetattr(console.fd, TCSADRAIN, &console.raw);
  local_console_redraw();
}

bool local_console_active() { return console.fd >= 0 && !console.dead; }
int local_console_fd() { return local_console_active() ? console.fd : -1; }

ScreenModel& local_screen() { return console.model; }

void local_write(std::string_view bytes, bool interpret_ansi) {
  // Without a terminal nobody would see the model: keep the door fast.
  if (!door_session.door_display_on || !local_console_active()) return;
  console.model.write(bytes, interpret_ansi);
}

void local_console_flush() {
  int bells = console.model.take_bells();
  uint32_t dirty = console.model.take_dirty_rows();
  if (!local_console_active()) return;
  std::string out;
  if (dirty) {
    int current = -1;
    for (int r = 1; r <= ScreenModel::kRows; ++r) {
      if (!(dirty & (1u << (r - 1)))) continue;
      append_position(out, r, 1);
      for (int c = 1; c <= ScreenModel::kCols; ++c) {
        const ScreenCell& cell = console.model.cell(r, c);
        if (cell.attr != current) {
          append_attr(out, cell.attr);
          current = cell.attr;
        }
        out += cp437_glyph(cell.ch);
      }
    }
  }
  if (bells > 0 && !console.bell_off) out += '\a';
  if (out.empty() && !dirty) return;
  append_attr(out, console.model.attr());
  append_position(out, console.model.row(), console.model.col());
  write_all(out);
}

void local_console_redraw() {
  if (!local_console_active()) return;
  write_all("\x1b[0m\x1b[2J");
  console.model.mark_all_dirty();
  local_console_flush();
}

void local_console_read() {
  if (!local_console_active()) return;
  char buf[256];
  for (;;) {
    ssize_t n = ::read(console.fd, buf, sizeof buf);
    if (n > 0) {
      console.keys.feed(buf, static_cast<size_t>(n));
      console.escape_since_ns = clock_now_ns();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) console.dead = true;
    return;
  }
}

uint16_t local_console_key() { return console.keys.next_key(); }

int local_console_ms_for_escape() {
  if (!console.keys.has_pending()) return -1;
  int64_t waited_ms = (clock_now_ns() - console.escape_since_ns) / 1000000;
  return waited_ms >= kEscapeWaitMs ? 0 : static_cast<int>(kEscapeWaitMs - waited_ms);
}

void local_console_escape_timeout() { console.keys.flush_pending(); }

void local_console_set_bell_off(bool off) { console.bell_off = off; }
bool local_console_bell_off() { return console.bell_off; }

void local_console_speaker(bool on) {
  if (on && local_console_active()) write_all("\a");
}
