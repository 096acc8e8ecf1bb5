#include "converter/stop_signals.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "converter/screen.h"
#include "converter/stop_flag.h"

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void on_stop_signal(int signal_number) {
  if (stop_requested() != 0) {
    screen_restore_cursor_from_signal();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
    _exit(128 + signal_number);
  }
  note_stop_signal(signal_number);
}

// Ctrl-Z: the shell gets its cursor back while 2qmart is stopped, and the
// cursor is hidden again when it continues.
void set_handler(int signal_number, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal_number, &action, nullptr);
}

void on_suspend(int signal_number) {
  int saved_errno = errno;
  screen_restore_cursor_from_signal(true);
  set_handler(signal_number, SIG_DFL, 0);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
  std::raise(signal_number);  // stops here until SIGCONT
  set_handler(signal_number, on_suspend, SA_RESTART);
  screen_rehide_cursor_from_signal();
  errno = saved_errno;
}

}  // namespace

void install_stop_signals() {
  // No SA_RESTART: a waiting read or write returns at once.
  for (int signal_number : kStopSignals) set_handler(signal_number, on_stop_signal, 0);
  set_handler(SIGPIPE, SIG_IGN, 0);
  set_handler(SIGTSTP, on_suspend, SA_RESTART);
}

bool wait_for_input(int fd) {
  // The stop signals stay blocked except inside ppoll(), so one that comes
  // between the check and the wait still wakes the wait.
  sigset_t blocked, before;
  sigemptyset(&blocked);
  for (int signal_number : kStopSignals) sigaddset(&blocked, signal_number);
  sigprocmask(SIG_BLOCK, &blocked, &before);
  for (;;) {
    if (stop_requested() != 0) {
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
  int signal_number = stop_requested() != 0 ? stop_requested() : SIGTERM;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  std::raise(signal_number);
  _exit(128 + signal_number);
}
