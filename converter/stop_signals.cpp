#include "converter/stop_signals.h"

#include <unistd.h>

#include <csignal>

#include "converter/screen.h"

namespace {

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
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(signal_number, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

int stop_requested() { return stop_signal; }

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
