#include "platform/sysop_shell.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/child_process.h"

namespace {

// SIGINT and SIGQUIT ignored for as long as the object lives.
class KeyboardSignalsIgnored {
 public:
  KeyboardSignalsIgnored() {
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &old_int_);
    ::sigaction(SIGQUIT, &ignore, &old_quit_);
  }
  ~KeyboardSignalsIgnored() {
    ::sigaction(SIGINT, &old_int_, nullptr);
    ::sigaction(SIGQUIT, &old_quit_, nullptr);
  }
  KeyboardSignalsIgnored(const KeyboardSignalsIgnored&) = delete;
  KeyboardSignalsIgnored& operator=(const KeyboardSignalsIgnored&) = delete;

 private:
  struct sigaction old_int_{}, old_quit_{};
};

// A shell with job control makes its own process group the terminal's
// foreground and may leave it so; this program's group takes it back (a
// background group would be stopped at its next read).
void take_foreground_back(int fd) {
  pid_t foreground = ::tcgetpgrp(fd);
  if (foreground < 0 || foreground == ::getpgrp()) return;
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  ::sigprocmask(SIG_BLOCK, &ttou, &old);
  ::tcsetpgrp(fd, ::getpgrp());
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace

std::vector<std::string> sysop_shell_candidates() {
  std::vector<std::string> candidates;
  for (const char* name : {"COMSPEC", "SHELL"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != 0) candidates.emplace_back(value);
  }
  candidates.emplace_back("/bin/sh");
  return candidates;
}

int run_sysop_shell(int fd) {
  if (fd < 0) return -1;  // never the descriptors this program inherited
  ChildOptions options;
  options.stdin_fd = options.stdout_fd = options.stderr_fd = fd;
  int status = -1;
  {
    KeyboardSignalsIgnored quiet;
    for (const std::string& program : sysop_shell_candidates()) {
      status = run_child({program}, options);
      if (status >= 0) break;
    }
  }
  take_foreground_back(fd);
  return status;
}
