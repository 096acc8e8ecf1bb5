/*
 * Tests system_log_line's prefix, store normalisation, escaping and length cut, and system_log's
 * delivery through the test socket, its writes that do not block and its kept errno. A TestLogger
 * binds a datagram socket in a fresh directory and sets the test variable while it exists, so
 * lines go there and not to syslog. Tests clear store and node at the end because these live in
 * process-wide state.
 */
#include "platform/system_log.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A datagram socket standing in for the logger, as the end-to-end tests use it.
class TestLogger {
 public:
  TestLogger() {
    char dir_template[] = "/tmp/qm-log-XXXXXX";
    dir_ = ::mkdtemp(dir_template);
    path_ = dir_ + "/log";
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path_.c_str());
    // The socket is bound before the variable is set, so no line is sent to a path before a socket
    // exists there.
    EXPECT_EQ(::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::setenv(kTestLogSocketVariable, path_.c_str(), 1);
  }
  ~TestLogger() {
    ::unsetenv(kTestLogSocketVariable);
    ::close(fd_);
    ::unlink(path_.c_str());
    ::rmdir(dir_.c_str());
  }
  // The next datagram, or "" when none is waiting.
  std::string next() {
    char buffer[4096];
    // The receive does not block, so an empty result means that no line was waiting.
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
  }
  int fd() const { return fd_; }

 private:
  std::string dir_, path_;
  int fd_ = -1;
};

TEST(SystemLog, LineNamesStoreAndNode) {
  struct Case {
    const char* store;
    const char* node;
    const char* text;
    const char* line;
  };
  // A blank node ("  ") drops out; trailing "/" and "/." are removed from the store.
  const Case cases[] = {
      {"/srv/bbs/qmart", "3", "call ended", "store /srv/bbs/qmart, node 3: call ended"},
      {"/srv/bbs/qmart/", "  ", "nothing to send", "store /srv/bbs/qmart: nothing to send"},
      {"/srv/bbs/qmart/.", " 12  ", "x", "store /srv/bbs/qmart, node 12: x"},
      {"", "2", "x", "node 2: x"},
      {"", "", "bare", "bare"},
  };
  for (const Case& c : cases) {
    system_log_set_store(c.store);
    system_log_set_node(c.node);
    EXPECT_EQ(system_log_line(c.text), c.line) << c.store << " " << c.node;
  }
  // Store and node persist in the logger's state, so they are cleared for the tests that follow.
  system_log_set_store("");
  system_log_set_node("");
}

TEST(SystemLog, RelativeStoreIsTakenFromTheCurrentDirectory) {
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  // "." stands for the current directory itself, with no "/." appended.
  system_log_set_store(".");
  EXPECT_EQ(system_log_line("x"), "store " + std::string(cwd) + ": x");
  system_log_set_store("shop");
  EXPECT_EQ(system_log_line("x"), "store " + std::string(cwd) + "/shop: x");
  system_log_set_store("");
}

TEST(SystemLog, OutsideTextCannotBreakTheLine) {
  // A drop file's path typed by anyone: a line break would forge a second line.
  EXPECT_EQ(system_log_line("drop file a\nqmart[1]: order recorded\x1b[2J"),
            "drop file a\\x0Aqmart[1]: order recorded\\x1B[2J");
  // 5000 bytes are cut to kLineLimit, which is 900, inside the bound of 1000 checked here.
  EXPECT_LE(system_log_line(std::string(5000, 'x')).size(), 1000u);
}

TEST(SystemLog, TestSocketGetsPriorityProgramAndLine) {
  TestLogger logger;
  system_log_start("wiredrop");
  system_log_set_store("/srv/q");
  system_log(LogLevel::error, "refused to start");
  system_log(LogLevel::info, "nothing to send");
  std::string pid = std::to_string(::getpid());
  // LOG_USER | LOG_ERR is 8 | 3, so the datagram starts with "<11>".
  EXPECT_EQ(logger.next(), "<" + std::to_string(LOG_USER | LOG_ERR) + ">wiredrop[" + pid + "]: store /srv/q: refused to start");
  EXPECT_EQ(logger.next(), "<" + std::to_string(LOG_USER | LOG_INFO) + ">wiredrop[" + pid + "]: store /srv/q: nothing to send");
  system_log_set_store("");
}

TEST(SystemLog, NeverWaitsForALoggerThatStoppedReading) {
  TestLogger logger;
  // A 4 KB receive buffer fills after a few 200-byte lines; after that each send fails at once
  // because of MSG_DONTWAIT, and the loop still ends.
  int small = 4096;
  ::setsockopt(logger.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  // Far more than the socket holds: each write returns at once.
  for (int i = 0; i < 2000; ++i) system_log(LogLevel::info, std::string(200, 'x'));
  // The earliest lines are still waiting in the buffer.
  EXPECT_FALSE(logger.next().empty());
}

TEST(SystemLog, KeepsTheCallersErrno) {
  TestLogger logger;
  // ENOENT is set before the call and must survive whatever errno the socket calls set.
  errno = ENOENT;
  system_log(LogLevel::info, "x");
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace
