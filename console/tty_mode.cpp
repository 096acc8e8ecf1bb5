/*
 * Saves the terminal's settings, switches it to raw mode, and puts the saved settings back on
 * suspend and on destruction. A handler records SIGTERM, SIGHUP or SIGINT in a flag that
 * ending_signal_arrived reports.
 */
#include "console/tty_mode.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>

namespace {

volatile sig_atomic_t ending = 0;

void on_ending_signal(int) { ending = 1; }

}  // namespace

RawTerminal::RawTerminal(int fd) : fd_(fd) {
  // If tcgetattr fails, ok_ stays false and every later call leaves the terminal alone.
  if (::tcgetattr(fd, &saved_) != 0) return;
  raw_ = saved_;
  ::cfmakeraw(&raw_);
  // A read blocks until at least one byte arrives, with no timer.
  raw_.c_cc[VMIN] = 1;
  raw_.c_cc[VTIME] = 0;
  ok_ = ::tcsetattr(fd, TCSANOW, &raw_) == 0;
}

RawTerminal::~RawTerminal() {
  // TCSADRAIN lets pending output finish before the settings change.
  if (ok_) ::tcsetattr(fd_, TCSADRAIN, &saved_);
}

void RawTerminal::suspend() {
  if (ok_) ::tcsetattr(fd_, TCSADRAIN, &saved_);
}

void RawTerminal::resume() {
  if (ok_) ::tcsetattr(fd_, TCSADRAIN, &raw_);
}

int RawTerminal::rows() const {
  winsize size{};
  if (::ioctl(fd_, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_row;
}

void watch_ending_signals() {
  struct sigaction sa{};
  sa.sa_handler = on_ending_signal;
  sigemptyset(&sa.sa_mask);  // no SA_RESTART: a wait is interrupted
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGHUP, &sa, nullptr);
  ::sigaction(SIGINT, &sa, nullptr);
  struct sigaction ignore{};
  // A write to a closed socket then returns an error instead of ending the program.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

bool ending_signal_arrived() { return ending != 0; }
