// Opening a telnet line: a socket the BBS handed over, or the door's own
// standard input and output behind a TCP listener.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "door/line.h"
#include "door/telnet_line.h"

namespace {

bool descriptor_open(int fd) { return fd >= 0 && ::fcntl(fd, F_GETFL) >= 0; }

bool is_socket(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

// A socket fit to carry a call: a stream that is not waiting for connections.
bool connected_stream(int fd) {
  int type = 0, listening = 0;
  socklen_t size = sizeof type;
  if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0 || type != SOCK_STREAM) return false;
  size = sizeof listening;
  if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0) return false;
  return listening == 0;
}

// A TCP connection holds only a short stretch of unsent bytes in the kernel,
// where a Ctrl-K cannot reach them; the old mark is kept to put back.
void keep_send_queue_short(Line& line) {
  int mark = 0;
  socklen_t size = sizeof mark;
  if (::getsockopt(line.out_fd, IPPROTO_TCP, TCP_NOTSENT_LOWAT, &mark, &size) != 0) return;
  int shorter = kSocketUnsentMark;
  if (::setsockopt(line.out_fd, IPPROTO_TCP, TCP_NOTSENT_LOWAT, &shorter, sizeof shorter) == 0)
    line.saved_notsent_lowat = mark;
}

int set_nonblocking(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  return flags;
}

// A descriptor that is no socket is made non-blocking (its flags put back at
// the end); a socket keeps its mode and is used with per-call flags.
void take_descriptor(Line& line, int in_fd, int out_fd) {
  line.in_fd = in_fd;
  line.out_fd = out_fd;
  line.socket = is_socket(in_fd) && is_socket(out_fd);
  if (line.socket) {
    keep_send_queue_short(line);
    return;
  }
  line.saved_flags_in = set_nonblocking(in_fd);
  if (out_fd != in_fd) line.saved_flags_out = set_nonblocking(out_fd);
}

}  // namespace

int line_open_telnet(Line& line, int fd, TelnetStart start, bool need_socket) {
  line = Line{};
  if (!descriptor_open(fd)) return 8;
  if (need_socket && !is_socket(fd)) return 8;
  if (is_socket(fd) && !connected_stream(fd)) return 8;
  take_descriptor(line, fd, fd);
  line.telnet = std::make_shared<TelnetLink>(start);
  return 0;
}

void line_open_telnet_stdio(Line& line) {
  line = Line{};
  take_descriptor(line, 0, 1);
  line.telnet = std::make_shared<TelnetLink>(TelnetStart::NEGOTIATE);
}
