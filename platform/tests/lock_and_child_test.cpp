/*
 * Tests byte-range locks made with lock_range, unlock_range and RangeLock, using two descriptors
 * of one file in one process and a forked child. It also tests run_child: its exit statuses, -1
 * for what cannot start, and arguments handed unchanged to the program while standard output and
 * the working directory are redirected.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/child_process.h"
#include "platform/file_lock.h"

namespace {

TEST(FileLock, RangesExcludeOtherOpenFilesEvenInOneProcess) {
  std::string path = "/tmp/qm-lock-" + std::to_string(getpid());
  // The file is opened twice on purpose: the test expects each open file to lock against the
  // other, even within one process.
  int a = open(path.c_str(), O_RDWR | O_CREAT, 0600);
  int b = open(path.c_str(), O_RDWR);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);

  ASSERT_TRUE(lock_range(a, 100, 50, LockKind::Exclusive, false));
  EXPECT_FALSE(lock_range(b, 120, 10, LockKind::Exclusive, false));
  EXPECT_FALSE(lock_range(b, 120, 10, LockKind::Shared, false));
  // The range held is 100 to 149, so a range starting at 150 lies just past it.
  EXPECT_TRUE(lock_range(b, 150, 10, LockKind::Exclusive, false));  // next to it: free
  {
    RangeLock held(b, 0, 10);
    EXPECT_TRUE(held.held());
    EXPECT_FALSE(lock_range(a, 5, 1, LockKind::Shared, false));
  }
  EXPECT_TRUE(lock_range(a, 5, 1, LockKind::Shared, false));  // released by the destructor

  // Another process is kept out as well, and gets in after the unlock.
  pid_t child = fork();
  if (child == 0) {
    int c = open(path.c_str(), O_RDWR);
    // The child exits with 0 when the byte at 110 was busy, and the parent checks that status.
    bool busy = !lock_range(c, 110, 1, LockKind::Exclusive, false);
    _exit(busy ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);

  ASSERT_TRUE(unlock_range(a, 100, 50));
  EXPECT_TRUE(lock_range(b, 120, 10, LockKind::Exclusive, false));
  close(a);
  close(b);
  unlink(path.c_str());
}

TEST(ChildProcess, ReportsStatusesAndTakesDescriptors) {
  EXPECT_EQ(run_child({"true"}), 0);
  EXPECT_EQ(run_child({"sh", "-c", "exit 7"}), 7);
  // A death by signal comes back as 128 plus the signal number, the way a shell reports it;
  // SIGTERM (15) gives 143.
  EXPECT_EQ(run_child({"sh", "-c", "kill -TERM $$"}), 128 + 15);
  EXPECT_EQ(run_child({"/nonexistent/program"}), -1);
  // An empty argument list starts nothing.
  EXPECT_EQ(run_child({}), -1);

  // Arguments are handed over as they are: no shell sees them.
  std::string path = "/tmp/qm-child-" + std::to_string(getpid());
  int out = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ChildOptions options;
  options.stdout_fd = out;
  options.working_directory = "/";
  // "sh" becomes $0, so "$@" holds the three texts; printing them unchanged shows that neither
  // $HOME nor ";" was interpreted.
  EXPECT_EQ(run_child({"sh", "-c", "pwd; printf '%s|' \"$@\"", "sh", "a b", "$HOME", ";rm -rf x"}, options), 0);
  close(out);
  char buffer[256] = {};
  int in = open(path.c_str(), O_RDONLY);
  ssize_t n = read(in, buffer, sizeof buffer - 1);
  close(in);
  unlink(path.c_str());
  ASSERT_GT(n, 0);
  EXPECT_STREQ(buffer, "/\na b|$HOME|;rm -rf x|");
}

}  // namespace
