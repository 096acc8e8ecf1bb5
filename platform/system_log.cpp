/*
 * Formats and writes system log lines. A process-wide LogState holds the program name, store
 * directory and node set by system_log_start, system_log_set_store and system_log_set_node.
 * system_log_line puts store and node before each text, escapes control bytes and cuts the result
 * to kLineLimit. system_log sends that line to the Unix datagram socket named by the test
 * variable, or else to syslog, which it opens with the program name on first use when
 * system_log_start was not called. The caller's errno is restored after every write.
 */
#include "platform/system_log.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Longer lines are cut: a log line is for reading, not for whole files.
constexpr size_t kLineLimit = 900;

// One state for the whole process: the setters write it and every later line reads it, so a store
// or node stays on all lines until it is set again, and an empty value removes it.
struct LogState {
  std::string program;  // openlog() keeps the pointer: lives as long as the process
  std::string store;
  std::string node;
  bool opened = false;
};

// A function-local static is built on first use, whatever order other static objects are
// initialised in.
LogState& state() {
  static LogState s;
  return s;
}

// Bytes below 0x20 and 0x7F become four characters each: a newline gives \x0A and ESC gives \x1B.
// Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable.
std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) {
      // Room for the four characters of \xNN and the terminating NUL.
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

// An empty or all-blank text gives an empty string, which system_log_line treats as no node; " 12
// " gives "12".
std::string trimmed(std::string_view text) {
  size_t from = text.find_first_not_of(" \t");
  if (from == std::string_view::npos) return {};
  size_t to = text.find_last_not_of(" \t");
  return std::string(text.substr(from, to - from + 1));
}

// Maps the level to a syslog severity; the final return is reached only by a value outside the
// four enumerators.
int severity(LogLevel level) {
  switch (level) {
    case LogLevel::error: return LOG_ERR;
    case LogLevel::warning: return LOG_WARNING;
    case LogLevel::notice: return LOG_NOTICE;
    case LogLevel::info: return LOG_INFO;
  }
  return LOG_NOTICE;
}

// The name given to system_log_start, else the GNU short name of the started program, which is
// argv[0] without its directory.
std::string program_name() {
  if (!state().program.empty()) return state().program;
  return program_invocation_short_name;
}

// The test socket: one datagram per line, sent without waiting, so a test
// that stopped reading can never hold a program up.
void send_to_test_socket(const char* path, int priority, const std::string& line) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path that would not fit in sun_path together with its NUL is dropped, not cut.
  if (std::strlen(path) >= sizeof address.sun_path) return;
  std::strcpy(address.sun_path, path);
  int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  // Builds the form of a syslog datagram: LOG_USER (8) with LOG_INFO (6) gives
  // "<14>wiredrop[4711]: nothing to send".
  std::string datagram = "<" + std::to_string(priority) + ">" + program_name() + "[" +
                         std::to_string(::getpid()) + "]: " + line;
  ::sendto(fd, datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
           reinterpret_cast<const sockaddr*>(&address), sizeof address);
  ::close(fd);
}

}  // namespace

void system_log_start(std::string_view program) {
  LogState& s = state();
  // A second start closes the earlier connection, so that openlog takes the new name.
  if (s.opened) ::closelog();
  s.program = std::string(program);
  ::openlog(s.program.c_str(), LOG_PID, LOG_USER);
  s.opened = true;
}

void system_log_set_store(std::string_view directory) {
  std::string dir(directory);
  // A relative directory is joined to the current one: "shop" in /home/q gives /home/q/shop, and
  // "." or "./" gives /home/q itself. If getcwd fails, here is empty and "shop" becomes "/shop".
  if (!dir.empty() && dir[0] != '/') {
    char cwd[4096];
    std::string here = ::getcwd(cwd, sizeof cwd) ? cwd : "";
    dir = dir == "." || dir == "./" ? here : here + "/" + dir;
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (dir.size() > 2 && dir.compare(dir.size() - 2, 2, "/.") == 0) dir.resize(dir.size() - 2);
  state().store = dir;
}

void system_log_set_node(std::string_view node) { state().node = trimmed(node); }

std::string system_log_line(std::string_view text) {
  const LogState& s = state();
  std::string line;
  if (!s.store.empty()) line += "store " + s.store;
  // The store comes first and the node second; they are joined by ", " only when both are set.
  if (!s.node.empty()) line += (line.empty() ? "node " : ", node ") + s.node;
  if (!line.empty()) line += ": ";
  line += text;
  // Escaping covers the store and node as well and runs before the cut, so the cut can split an
  // escape but cannot let a raw control byte through.
  line = escaped(line);
  if (line.size() > kLineLimit) line.resize(kLineLimit);
  return line;
}

void system_log(LogLevel level, std::string_view text) {
  int saved_errno = errno;  // callers may still want theirs
  std::string line = system_log_line(text);
  // A set, non-empty test variable takes the place of syslog, and syslog is then not opened at
  // all.
  if (const char* test_socket = std::getenv(kTestLogSocketVariable); test_socket && *test_socket) {
    send_to_test_socket(test_socket, LOG_USER | severity(level), line);
  } else {
    // Opening here on first use means lines carry a program name even when system_log_start was
    // never called.
    if (!state().opened) system_log_start(program_name());
    ::syslog(severity(level), "%s", line.c_str());
  }
  errno = saved_errno;
}
