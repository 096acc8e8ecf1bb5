/*
 * Keeps the one sysop terminal as process-wide state. Opening remembers the old settings and
 * switches the terminal to raw, nonblocking mode. Reads feed bytes into a key decoder, and writes
 * wait briefly when the terminal is full. An error or hang-up marks the terminal dead, which makes
 * every later call treat it as inactive. Suspend and resume swap the old and raw settings around a
 * program that runs on it.
 */
#include "door/console_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "door/local_keys.h"
#include "platform/tick_clock.h"

namespace {

struct Terminal {
  int fd = -1;
  bool restore = false;
  termios saved{};
  termios raw{};
  int saved_flags = -1;
  LocalKeyDecoder keys;
  int64_t escape_since_ns = 0;  // when the bytes now pending arrived
  bool dead = false;            // the terminal went away
};

Terminal terminal;

// Once 40 ms pass after the last bytes, a lone ESC is taken as the Escape key, not the start of a
// sequence.
constexpr int kEscapeWaitMs = 40;
constexpr int kSlowTerminalMs = 2000;

void set_nonblocking(bool on) {
  // Only when F_GETFL succeeded, so unknown flags are never written back.
  if (terminal.saved_flags >= 0)
    ::fcntl(terminal.fd, F_SETFL, on ? terminal.saved_flags | O_NONBLOCK : terminal.saved_flags);
}

}  // namespace

bool terminal_open(int fd) {
  // A terminal whose attributes cannot be read is still used, but left in its own mode (restore
  // stays false).
  if (fd < 0 || !::isatty(fd)) return false;
  terminal.fd = fd;
  terminal.dead = false;
  if (::tcgetattr(fd, &terminal.saved) == 0) {
    termios raw = terminal.saved;
    // No CR translation, flow control, output processing, echo or line editing. ISIG stays, so
    // Ctrl-C still raises SIGINT.
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    // Ctrl-C stays a signal (Ctrl-Break); the other signal keys are plain keys.
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    terminal.raw = raw;
    // Only a terminal that actually went raw is set back by close and suspend.
    terminal.restore = ::tcsetattr(fd, TCSANOW, &raw) == 0;
  }
  terminal.saved_flags = ::fcntl(fd, F_GETFL);
  set_nonblocking(true);
  return true;
}

void terminal_close() {
  if (terminal.fd < 0) return;
  if (terminal.restore) ::tcsetattr(terminal.fd, TCSADRAIN, &terminal.saved);
  set_nonblocking(false);
  ::close(terminal.fd);
  // Clearing the decoder too gives a later terminal_open a fresh start.
  terminal = Terminal{};
}

bool terminal_active() { return terminal.fd >= 0 && !terminal.dead; }
int terminal_fd() { return terminal_active() ? terminal.fd : -1; }

void terminal_write(std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size() && terminal_active()) {
    ssize_t n = ::write(terminal.fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{terminal.fd, POLLOUT, 0};
      // For example, when the terminal is full, poll waits up to 2000 ms. On timeout the rest is
      // dropped, but the terminal stays active.
      if (::poll(&p, 1, kSlowTerminalMs) > 0) continue;
      return;
    }
    // A zero write or any other error ends the loop through terminal_active.
    terminal.dead = true;
  }
}

void terminal_read() {
  if (!terminal_active()) return;
  char buf[256];
  for (;;) {
    ssize_t n = ::read(terminal.fd, buf, sizeof buf);
    if (n > 0) {
      terminal.keys.feed(buf, static_cast<size_t>(n));
      // Stamped on any bytes, not only ESC; terminal_ms_for_escape measures from the last arrival.
      terminal.escape_since_ns = clock_now_ns();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // A zero read is end of file, the terminal hung up. errno is only consulted when n is
    // negative.
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) terminal.dead = true;
    return;
  }
}

uint16_t terminal_key() { return terminal.keys.next_key(); }

int terminal_ms_for_escape() {
  if (!terminal.keys.has_pending()) return -1;
  // Example: 15 ms since the last bytes returns 25; at 40 or more it returns 0, and the caller
  // then calls terminal_escape_timeout.
  int64_t waited_ms = (clock_now_ns() - terminal.escape_since_ns) / 1000000;
  return waited_ms >= kEscapeWaitMs ? 0 : static_cast<int>(kEscapeWaitMs - waited_ms);
}

void terminal_escape_timeout() { terminal.keys.flush_pending(); }

void terminal_suspend() {
  if (terminal.fd < 0) return;
  if (terminal.restore) ::tcsetattr(terminal.fd, TCSADRAIN, &terminal.saved);
  set_nonblocking(false);
}

void terminal_resume() {
  if (terminal.fd < 0) return;
  set_nonblocking(true);
  if (terminal.restore) ::tcsetattr(terminal.fd, TCSADRAIN, &terminal.raw);
}
