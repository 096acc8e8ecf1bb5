/*
 * Starts programs with posix_spawnp. SpawnSetup turns ChildOptions into spawn file actions and
 * attributes, and the result records the pid, a process descriptor to poll and whether the child
 * leads its own group. child_finished reaps the child once and caches its status, so later calls
 * never wait on a reused pid. run_child combines a start with a blocking wait.
 */
#include "platform/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

// Passed to the spawn so the child inherits the current environment.
extern char** environ;

namespace {

// Owns the spawn actions and attributes for one spawn and destroys both at scope end. Copying is
// deleted so they cannot be destroyed twice.
class SpawnSetup {
 public:
  explicit SpawnSetup(const ChildOptions& options) {
    posix_spawn_file_actions_init(&actions_);
    // The index is the child's descriptor 0, 1 or 2. It is dup2'd from the wanted descriptor, and
    // -1 leaves the inherited one.
    const int wanted[3] = {options.stdin_fd, options.stdout_fd, options.stderr_fd};
    for (int target = 0; target < 3; ++target) {
      if (wanted[target] >= 0) posix_spawn_file_actions_adddup2(&actions_, wanted[target], target);
    }
    // The change of directory happens in the child only; the parent's current directory stays.
    if (!options.working_directory.empty())
      posix_spawn_file_actions_addchdir_np(&actions_, options.working_directory.c_str());

    // The child starts with default signal handling, whatever the parent set up.
    posix_spawnattr_init(&attr_);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr_, &all);
    posix_spawnattr_setsigmask(&attr_, &none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (options.own_process_group) {
      // Group 0 makes the child's own pid its process group id.
      posix_spawnattr_setpgroup(&attr_, 0);
      flags |= POSIX_SPAWN_SETPGROUP;
      // Runs in the child after it joins its new group and before the program starts, so the
      // program begins in the foreground.
      if (options.foreground_terminal >= 0)
        posix_spawn_file_actions_addtcsetpgrp_np(&actions_, options.foreground_terminal);
    }
    posix_spawnattr_setflags(&attr_, flags);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attr_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attr() const { return &attr_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attr_;
};

// A descriptor that becomes readable when the process ends (close-on-exec);
// -1 on a kernel without process descriptors.  Called directly: the C
// library's declaration of it cannot be linked from C++ here.
int process_descriptor(pid_t pid) {
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

// A normal exit gives its code. A signal gives 128 plus its number, so SIGKILL (9) gives 137.
// Anything else gives -1.
int status_of(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return -1;
}

}  // namespace

ChildProcess child_start(const std::vector<std::string>& argv, const ChildOptions& options) {
  ChildProcess child;
  // An empty vector or empty program name returns pid -1 without trying a spawn.
  if (argv.empty() || argv[0].empty()) return child;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // posix_spawnp takes non-const pointers; the strings in argv stay alive for the whole call.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  SpawnSetup setup(options);
  pid_t pid;
  if (posix_spawnp(&pid, args[0], setup.actions(), setup.attr(), args.data(), environ) != 0) return child;
  child.pid = pid;
  // Without a process descriptor (an old kernel) the caller polls on a timer.
  child.exit_fd = process_descriptor(pid);
  child.own_group = options.own_process_group;
  return child;
}

std::optional<int> child_finished(ChildProcess& child, bool wait) {
  // A collected status is returned again without a second waitpid. A child never started gives an
  // empty status.
  if (child.status || child.pid < 0) return child.status;
  int wait_status = 0;
  pid_t got;
  do {
    // With WNOHANG, waitpid returns 0 while the child runs, which becomes the empty result below.
    got = ::waitpid(child.pid, &wait_status, wait ? 0 : WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got == 0) return std::nullopt;
  // A waitpid error is stored as -1, so the child counts as finished and is not waited on again.
  child.status = got < 0 ? -1 : status_of(wait_status);
  if (child.exit_fd >= 0) ::close(child.exit_fd);
  child.exit_fd = -1;
  return child.status;
}

bool child_signal_group(const ChildProcess& child, int sig) {
  if (child.pid <= 0) return false;
  // A negative pid sends the signal to the whole group.
  return ::kill(child.own_group ? -child.pid : child.pid, sig) == 0;
}

int run_child(const std::vector<std::string>& argv, const ChildOptions& options) {
  ChildProcess child = child_start(argv, options);
  if (child.pid < 0) return -1;
  // A blocking wait always sets the status, so the optional holds a value here.
  return *child_finished(child, true);
}
