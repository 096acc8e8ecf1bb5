// Running another program: the transfer batch files, the sysop's shell, the
// ZMODEM peers in tests.  Always from an argument vector, never through a
// shell command string.
//
// run_child() starts a program and waits for it.  A caller that has to watch
// other things meanwhile (the door watching the caller's line) starts it with
// child_start(), waits in its own poll() loop on the child's exit descriptor
// and collects the status with child_finished(); a program started in a
// process group of its own can be ended whole with child_signal_group(),
// whatever it started in turn.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

struct ChildOptions {
  int stdin_fd = -1;   // -1: inherit
  int stdout_fd = -1;  // -1: inherit
  int stderr_fd = -1;  // -1: inherit
  std::string working_directory;  // empty: inherit
  // A process group of its own (its process ID), so that it and everything
  // it starts can be signalled together.
  bool own_process_group = false;
  // With own_process_group: a terminal (a descriptor on it) whose foreground
  // process group the child becomes before it runs, so that it may read from
  // that terminal when it is this process's controlling terminal.  -1: none.
  int foreground_terminal = -1;
};

struct ChildProcess {
  pid_t pid = -1;    // -1: not started
  int exit_fd = -1;  // readable once the child has ended (-1: none to poll)
  std::optional<int> status;  // once collected
  bool own_group = false;     // started in a process group of its own
};

// Starts argv[0] (searched on PATH when it has no '/') with the arguments.
// The result's pid is -1 when it could not be started (no such file, not
// executable, not a program the system can run).
ChildProcess child_start(const std::vector<std::string>& argv, const ChildOptions& options = {});

// The exit status once the child has ended, collecting it (and closing the
// exit descriptor) the first time: the status, 128 + the signal number when a
// signal ended it.  Empty while it runs.  With `wait` it waits for the end.
std::optional<int> child_finished(ChildProcess& child, bool wait = false);

// Sends a signal to the child's process group (own_process_group), else to
// the child.  False when nothing was there to receive it.
bool child_signal_group(const ChildProcess& child, int sig);

// Starts argv[0] and waits for it.  Returns its exit status, 128 + the signal
// number when a signal ended it, or -1 when it could not be started.
int run_child(const std::vector<std::string>& argv, const ChildOptions& options = {});
