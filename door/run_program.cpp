#include "door/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <ctime>

#include "door/local_console.h"
#include "door/output.h"
#include "door/port.h"
#include "door/port_waits.h"
#include "door/session.h"
#include "door/status_line.h"
#include "door/watch.h"
#include "platform/child_process.h"
#include "platform/tick_clock.h"

namespace {

// How often the wait looks at the line and the call without being woken.
constexpr int kLookMs = 250;
// A modem line whose carrier stays away this many looks in a row has lost
// its caller (short drops are ridden out, as the carrier watch does).
constexpr int kCarrierLooks = 8;
// A program asked to end gets this long before it is killed.
constexpr int64_t kGraceNs = 5'000'000'000;
// What is left running in the program's group after it ended gets this long.
constexpr int kLeftoverSteps = 40;
constexpr long kLeftoverStepNs = 50'000'000;

// The door keeps its descriptors non-blocking; a program expects blocking
// ones (they share the open file).  Returns the flags before.
int make_blocking(int fd) {
  if (fd < 0) return -1;
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return flags;
}

void restore_flags(int fd, int flags) {
  if (fd >= 0 && flags >= 0) ::fcntl(fd, F_SETFL, flags);
}

bool same_file(int a, int b) {
  struct stat sa, sb;
  if (a < 0 || b < 0 || ::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The terminal of fd when it is this process's controlling terminal and the
// door is in its foreground: the program takes the foreground there (else it
// would be stopped on reading its own line, and the sysop's Ctrl-C goes to
// it as Ctrl-Break went to a DOS program).  -1 otherwise.
int foreground_terminal(int fd) {
  if (fd < 0 || !::isatty(fd)) return -1;
  return ::tcgetpgrp(fd) == ::getpgrp() ? fd : -1;
}

int terminal_to_hand_over(const ChildLine& line) {
  int fd = foreground_terminal(line.in_fd);
  return fd >= 0 ? fd : foreground_terminal(local_console_fd());
}

// The door's process group takes the terminal's foreground back (the
// terminal would stop a background group that asks).
void take_foreground(int fd) {
  if (fd < 0) return;
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  ::sigprocmask(SIG_BLOCK, &ttou, &old);
  ::tcsetpgrp(fd, ::getpgrp());
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
}

// The program's messages go to the sysop's terminal; never onto the
// caller's line, where they would corrupt a transfer.
struct ErrorOutput {
  int fd = -1;  // -1: the door's own standard error
  bool owned = false;
};

// True when the door's standard error is the caller's line (a door started
// by a TCP listener may have the connection there too).
bool errors_on_caller_line(const ChildLine& line) {
  const Line& caller = door_port.line;
  return same_file(2, line.in_fd) || same_file(2, line.out_fd) || same_file(2, caller.in_fd) ||
         same_file(2, caller.out_fd);
}

ErrorOutput program_error_output(const ChildLine& line) {
  if (local_console_active()) return {local_console_fd(), false};
  if (line.in_fd < 0 || !errors_on_caller_line(line)) return {};
  int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  return {null_fd, null_fd >= 0};
}

std::string command_text(const std::vector<std::string>& argv) {
  std::string text;
  for (const std::string& a : argv) {
    if (!text.empty()) text += ' ';
    text += &a == &argv.front() ? a.substr(a.rfind('/') + 1) : a;
  }
  return text;
}

// The sysop's status lines say what runs until the program ends.
void show_running(const std::vector<std::string>& argv) {
  if (!door_session.door_display_on) return;
  std::string text = " Running for the caller: " + command_text(argv);
  text.resize(160, ' ');
  status_clear();
  local_screen().put_text(24, 1, text, 0x70);
}

// Before the program: what the door wrote reaches the caller first; the
// watches rest; the local screen is handed to the program below row 23.
uint8_t prepare_for_program(const std::vector<std::string>& argv) {
  door_newline();
  size_t queued = door_port.transmit.count();
  port_drain(queued ? queued : 1);
  door_watch.suspended = true;
  ScreenModel& screen = local_screen();
  uint8_t colour = screen.attr();
  screen.set_window_bottom(ScreenModel::kRows);
  screen.move_cursor(23, 1);
  show_running(argv);
  local_console_suspend();
  return colour;
}

void restore_after_program(uint8_t colour) {
  local_console_resume();
  ScreenModel& screen = local_screen();
  screen.set_window_bottom(23);
  screen.set_attr(colour);
  // The ticks that passed while the program ran are skipped, not run late:
  // a long transfer is neither inactivity nor time on the clock.
  watch_run_due_ticks();
  watch_reset_idle();
  door_watch.suspended = false;
  status_clear();
  status_refresh();
  door_newline();
}

// The caller hung up while the program had the line: the call ends as for a
// lost carrier.
void caller_gone(bool line_hung_up) {
  if (line_hung_up) door_port.line.hung_up = true;
  door_session.door_remote_off = 1;
  if (door_session.door_exit_reason == ExitReason::NORMAL) door_session.door_exit_reason = ExitReason::CARRIER_LOST;
  door_session.door_exiting = 1;
}

struct ProgramWait {
  ChildProcess& child;
  ChildLine& line;
  int carrier_misses = 0;
  int64_t asked_to_end_ns = -1;
  bool killed = false;
};

// One poll: the program's end, a hang-up on the caller's line (asked for
// with no events, so nothing is read), the relay's two sides.
void poll_once(ProgramWait& w) {
  pollfd fds[3 + TransferRelay::kPollFds];
  int n = 0;
  if (w.child.exit_fd >= 0) fds[n++] = {w.child.exit_fd, POLLIN, 0};
  const int line_first = n;
  if (door_port.port_open && !door_port.line.hung_up) {
    fds[n++] = {door_port.line.in_fd, 0, 0};
    if (door_port.line.out_fd != door_port.line.in_fd) fds[n++] = {door_port.line.out_fd, 0, 0};
  }
  const int line_end = n;
  pollfd* relay = fds + n;
  if (w.line.relay) {
    w.line.relay->want(relay);
    n += TransferRelay::kPollFds;
  }
  if (::poll(fds, static_cast<nfds_t>(n), kLookMs) < 0) return;
  for (int i = line_first; i < line_end; ++i) {
    if (fds[i].revents & (POLLHUP | POLLERR | POLLNVAL)) caller_gone(true);
  }
  if (!w.line.relay) return;
  w.line.relay->serve(relay);
  if (door_port.line.hung_up && !door_session.door_remote_off) caller_gone(true);
}

void look_at_carrier(ProgramWait& w) {
  if (!door_port.port_open || !door_port.line.modem_lines || door_session.door_remote_off) return;
  w.carrier_misses = line_carrier(door_port.line) ? 0 : w.carrier_misses + 1;
  if (w.carrier_misses >= kCarrierLooks) caller_gone(false);
}

// Once the call is ending the program is asked to end: with the hang-up when
// the caller is gone, else with SIGTERM (which lets a transfer program
// cancel the transfer at the caller's end); killed after the grace time.
void end_program_if_call_ends(ProgramWait& w) {
  if (!door_session.door_exiting) return;
  int64_t now = clock_now_ns();
  if (w.asked_to_end_ns < 0) {
    child_signal_group(w.child, door_session.door_remote_off ? SIGHUP : SIGTERM);
    child_signal_group(w.child, SIGCONT);
    w.asked_to_end_ns = now;
  } else if (!w.killed && now - w.asked_to_end_ns >= kGraceNs) {
    child_signal_group(w.child, SIGKILL);
    w.killed = true;
  }
}

// Nothing the program started may stay on the caller's line after it ended.
void end_leftovers(const ChildProcess& child) {
  if (!child_signal_group(child, 0)) return;
  child_signal_group(child, SIGTERM);
  for (int i = 0; i < kLeftoverSteps && child_signal_group(child, 0); ++i) {
    timespec step{0, kLeftoverStepNs};
    ::nanosleep(&step, nullptr);
  }
  child_signal_group(child, SIGKILL);
}

int wait_for_program(ChildProcess& child, ChildLine& line) {
  ProgramWait w{child, line};
  for (;;) {
    if (std::optional<int> status = child_finished(child)) {
      end_leftovers(child);
      return *status;
    }
    poll_once(w);
    look_at_carrier(w);
    end_program_if_call_ends(w);
  }
}

int run_on_line(const std::vector<std::string>& argv, ChildLine& line) {
  ChildOptions options;
  options.stdin_fd = line.in_fd;
  options.stdout_fd = line.out_fd;
  ErrorOutput errors = program_error_output(line);
  options.stderr_fd = errors.fd;
  options.own_process_group = true;
  options.foreground_terminal = terminal_to_hand_over(line);
  ChildProcess child = child_start(argv, options);
  if (errors.owned) ::close(errors.fd);
  if (line.relay) line.relay->program_started();
  int status = child.pid < 0 ? -1 : wait_for_program(child, line);
  take_foreground(options.foreground_terminal);
  return status;
}

}  // namespace

ChildLine child_line_take() {
  ChildLine line;
  if (!door_port.port_open || door_session.door_local || door_session.door_remote_off) return line;
  if (door_port.line.telnet) {
    line.relay = TransferRelay::open(door_port.line);
    if (line.relay) line.in_fd = line.out_fd = line.relay->program_fd();
    return line;
  }
  line.in_fd = door_port.line.in_fd;
  line.out_fd = door_port.line.out_fd;
  line.saved_flags_in = make_blocking(line.in_fd);
  line.saved_flags_out = make_blocking(line.out_fd);
  line.restore_modes = ::isatty(line.in_fd) && ::tcgetattr(line.in_fd, &line.modes) == 0;
  return line;
}

void child_line_give_back(ChildLine& line) {
  if (line.in_fd < 0) return;
  if (line.relay) line.relay->finish();
  // A transfer program may leave the terminal set its own way.
  if (line.restore_modes) ::tcsetattr(line.in_fd, TCSANOW, &line.modes);
  restore_flags(line.out_fd, line.saved_flags_out);
  restore_flags(line.in_fd, line.saved_flags_in);
  // What the caller's transfer program sent last is no answer to a prompt.
  door_port.transmit.clear();
  door_purge_input();
  line = ChildLine{};
}

int16_t door_run_program(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return -1;
  const bool remote = door_port.port_open && !door_session.door_local;
  if (remote && (door_session.door_remote_off || door_session.door_exiting)) return -1;
  uint8_t colour = prepare_for_program(argv);
  ChildLine line = child_line_take();
  int status = run_on_line(argv, line);
  child_line_give_back(line);
  restore_after_program(colour);
  return static_cast<int16_t>(status);
}

int16_t door_run_program(const char* path, const char* arg) {
  if (path == nullptr || path[0] == 0) return -1;
  std::vector<std::string> argv{path};
  if (arg != nullptr) argv.emplace_back(arg);
  return door_run_program(argv);
}
