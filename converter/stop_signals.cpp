#include "converter/stop_signals.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "converter/screen.h"

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

volatile sig_atomic_t stop_signal = 0;

void on_stop_signal(int signal_number) {
  if (stop_signal != 0) {
    screen_restore_cursor_from_signal();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
    _exit(128 + signal_number);
  }
  stop_signal = signal_number;
}

}  // namespace

void install_stop_signals() {
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a waiting read returns at once
  for (int signal_number : kStopSignals) sigaction(signal_number, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

int stop_requested() { return stop_signal; }

bool wait_for_input(int fd) {
  // The stop signals stay blocked except inside ppoll(), so one that comes
  // between the check and the wait still wakes the wait.
  sigset_t blocked, before;
  sigemptyset(&blocked);
  for (int signal_number : kStopSignals) sigaddset(&blocked, signal_number);
  sigprocmask(SIG_BLOCK, &blocked, &before);
  for (;;) {
    if (stop_signal != 0) {
      sigprocmask(SIG_SETMASK, &before, nullptr);
      end_by_stop_signal();
    }
    pollfd wanted{fd, POLLIN, 0};
    int ready = ::ppoll(&wanted, 1, nullptr, &before);
    if (ready < 0 && errno == EINTR) continue;
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return ready > 0;
  }
}

void end_by_stop_signal() {
  screen_finish();
  int signal_number = stop_signal != 0 ? stop_signal : SIGTERM;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  std::raise(signal_number);
  _exit(128 + signal_number);
}
