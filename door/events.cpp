#include "door/events.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "door/local_console.h"
#include "door/port.h"
#include "door/session.h"
#include "door/watch.h"

namespace {

// The caller's line (in and out), the wake-up pipe, and the console: its
// terminal, its socket and the consoles attached.
constexpr size_t kMostPolled = 24;

int wake_pipe[2] = {-1, -1};
volatile sig_atomic_t got_hangup = 0;
volatile sig_atomic_t got_break = 0;
volatile sig_atomic_t got_terminate = 0;
struct sigaction old_hup, old_int, old_term, old_pipe;
bool installed = false;

void on_signal(int sig) {
  int saved = errno;
  if (sig == SIGHUP) got_hangup = 1;
  if (sig == SIGINT) got_break = 1;
  if (sig == SIGTERM) got_terminate = 1;
  // Ending flags are set at once, so a loop that only tests door_exiting
  // stops even before the next poll.
  door_session.door_exiting = 1;
  if (wake_pipe[1] >= 0) {
    char c = 0;
    (void)!::write(wake_pipe[1], &c, 1);
  }
  errno = saved;
}

void drain_wake_pipe() {
  char buf[64];
  while (::read(wake_pipe[0], buf, sizeof buf) > 0) {
  }
}

void handle_signals() {
  if (got_hangup) {
    got_hangup = 0;
    door_port.line.hung_up = true;
    if (!door_session.door_remote_off && door_session.door_exit_reason == ExitReason::NORMAL)
      door_session.door_exit_reason = ExitReason::CARRIER_LOST;
    door_session.door_remote_off = door_port.port_open ? 1 : door_session.door_remote_off;
  }
  if (got_terminate) {
    got_terminate = 0;
    if (door_session.door_exit_reason == ExitReason::NORMAL)
      door_session.door_exit_reason = ExitReason::SYSOP_RETURN;
  }
  got_break = 0;  // Ctrl-Break keeps the reason as it was
}

}  // namespace

void door_signals_install() {
  if (installed) return;
  if (::pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) wake_pipe[0] = wake_pipe[1] = -1;
  struct sigaction sa{};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGHUP, &sa, &old_hup);
  ::sigaction(SIGINT, &sa, &old_int);
  ::sigaction(SIGTERM, &sa, &old_term);
  struct sigaction ignore{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old_pipe);
  installed = true;
}

void door_signals_remove() {
  if (!installed) return;
  ::sigaction(SIGHUP, &old_hup, nullptr);
  ::sigaction(SIGINT, &old_int, nullptr);
  ::sigaction(SIGTERM, &old_term, nullptr);
  ::sigaction(SIGPIPE, &old_pipe, nullptr);
  installed = false;
}

void door_service(int max_wait_ms) {
  handle_signals();
  watch_run_due_ticks();
  // Output that went out is progress: the caller's loop looks again before
  // anything sleeps.
  if (port_pump_transmit() > 0) max_wait_ms = 0;
  // Bytes the line decoded but could not hand over yet are read now.
  if (port_input_waiting()) {
    if (port_pump_receive() > 0) watch_reset_idle();
    max_wait_ms = 0;
  }
  int console_due = local_console_turn();

  pollfd fds[kMostPolled];
  size_t n = 0;
  int line_in = -1, line_out = -1;
  if (port_wants_read()) {
    line_in = static_cast<int>(n);
    fds[n++] = {door_port.line.in_fd, POLLIN, 0};
  }
  if (port_wants_write()) {
    line_out = static_cast<int>(n);
    fds[n++] = {door_port.line.out_fd, POLLOUT, 0};
  }
  int wake = -1;
  if (wake_pipe[0] >= 0) {
    wake = static_cast<int>(n);
    fds[n++] = {wake_pipe[0], POLLIN, 0};
  }
  const size_t console_first = n;
  const size_t console_count = local_console_poll_fds(fds + n, kMostPolled - n);
  n += console_count;

  int timeout = max_wait_ms;
  int due = watch_ms_until_due();
  if (due >= 0 && (timeout < 0 || due < timeout)) timeout = due;
  if (console_due >= 0 && (timeout < 0 || console_due < timeout)) timeout = console_due;
  if (door_session.door_exiting && timeout < 0) timeout = 0;  // never sleep on the way out

  int ready = ::poll(fds, static_cast<nfds_t>(n), timeout);
  if (ready > 0) {
    // Every byte from the caller, flow control included, shows the caller
    // is there.
    if (line_in >= 0 && fds[line_in].revents && port_pump_receive() > 0) watch_reset_idle();
    if (line_out >= 0 && fds[line_out].revents) port_pump_transmit();
    if (line_out >= 0 && (fds[line_out].revents & (POLLHUP | POLLERR))) door_port.line.hung_up = true;
    if (wake >= 0 && fds[wake].revents) drain_wake_pipe();
    local_console_polled(fds + console_first, console_count);
  }
  local_console_turn();
  handle_signals();
  watch_run_due_ticks();
}
