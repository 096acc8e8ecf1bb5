// Running another program and waiting for it: the transfer batch files, the
// sysop's shell, the ZMODEM peers in tests.  Always from an argument vector,
// never through a shell command string.
#pragma once

#include <string>
#include <vector>

struct ChildOptions {
  int stdin_fd = -1;   // -1: inherit
  int stdout_fd = -1;  // -1: inherit
  int stderr_fd = -1;  // -1: inherit
  std::string working_directory;  // empty: inherit
};

// Starts argv[0] (searched on PATH when it has no '/') with the arguments and
// waits for it.  Returns its exit status, 128 + the signal number when a signal
// ended it, or -1 when it could not be started.
int run_child(const std::vector<std::string>& argv, const ChildOptions& options = {});
