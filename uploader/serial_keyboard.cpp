// The keyboard and the break flag of the serial port library.  Keys come from
// the terminal the uploader runs on, one at a time and without echo; escape
// sequences of cursor and function keys count as one key without an ASCII code.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <deque>

#include "uploader/serial_port.h"

namespace {

constexpr int kEscape = 27;
constexpr int kSequenceWaitMs = 40;  // the rest of an escape sequence arrives this soon

volatile sig_atomic_t break_flag = 0;  // Ctrl-Break; emptying the receive queue clears it
volatile sig_atomic_t stop_flag = 0;   // SIGTERM or SIGHUP: stays until the program ends

int keyboard_fd = 0;
bool keyboard_closed = false;
bool terminal_saved = false;
termios saved_terminal;
std::deque<int> keys;

void on_break_signal(int) { break_flag = 1; }
void on_stop_signal(int) { stop_flag = 1; }

// One byte from the keyboard, waiting at most `wait_ms`; -1 when none.
int read_key_byte(int wait_ms) {
  if (keyboard_closed || keyboard_fd < 0) return -1;
  pollfd pfd{keyboard_fd, POLLIN, 0};
  if (::poll(&pfd, 1, wait_ms) <= 0) return -1;
  unsigned char c;
  ssize_t n = ::read(keyboard_fd, &c, 1);
  if (n == 1) return c;
  if (n == 0 || (pfd.revents & (POLLHUP | POLLERR))) keyboard_closed = true;  // no keyboard any more
  return -1;
}

void take_keys() {
  int c = read_key_byte(0);
  if (c < 0) return;
  if (c != kEscape) {
    keys.push_back(c);
    return;
  }
  int next = read_key_byte(kSequenceWaitMs);
  if (next != '[' && next != 'O') {
    keys.push_back(kEscape);
    if (next >= 0) keys.push_back(next);
    return;
  }
  // CSI or SS3 sequence: parameters, then a final byte from 0x40 to 0x7E.
  for (int i = 0; i < 16; ++i) {
    int b = read_key_byte(kSequenceWaitMs);
    if (b < 0 || (b >= 0x40 && b <= 0x7E)) break;
  }
  keys.push_back(0);
}

}  // namespace

void sio_keyboard_open(int fd) {
  sio_keyboard_restore();
  keyboard_fd = fd;
  keyboard_closed = false;
  keys.clear();
  if (fd >= 0 && ::isatty(fd) && ::tcgetattr(fd, &saved_terminal) == 0) {
    termios raw = saved_terminal;
    raw.c_lflag &= ~(ICANON | ECHO);  // ISIG stays: Ctrl-C is Ctrl-Break
    raw.c_iflag &= ~(ICRNL | INLCR | IGNCR);  // Enter is 13, as the PC keyboard gives it
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &raw) == 0) {
      static bool registered = false;
      if (!registered) std::atexit(sio_keyboard_restore);
      registered = true;
      terminal_saved = true;
    }
  }
}

bool sio_keyboard_gone() { return keys.empty() && (keyboard_closed || keyboard_fd < 0); }

void sio_keyboard_restore() {
  if (terminal_saved) ::tcsetattr(keyboard_fd, TCSANOW, &saved_terminal);
  terminal_saved = false;
}

int SioKeyAvailable() {
  if (keys.empty()) take_keys();
  return keys.empty() ? 0 : 1;
}

int SioKeyFetch() {
  while (keys.empty()) {
    if (keyboard_closed || keyboard_fd < 0) return 0;
    pollfd pfd{keyboard_fd, POLLIN, 0};
    ::poll(&pfd, 1, -1);
    take_keys();
  }
  int key = keys.front();
  keys.pop_front();
  return key;
}

void sio_catch_break_signals() {
  struct sigaction sa {};
  sa.sa_handler = on_break_signal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sa.sa_handler = on_stop_signal;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  // A screen that went away must not end the program before the table is safe.
  signal(SIGPIPE, SIG_IGN);
}

void sio_set_break(bool on) { break_flag = on ? 1 : 0; }

int SioBreakPending() { return break_flag || stop_flag ? 1 : 0; }
