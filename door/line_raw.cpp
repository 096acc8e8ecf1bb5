/*
 * Moves bytes between a line's descriptors and the caller's buffers with no protocol: a socket
 * through recv and send with per-call non-blocking flags, anything else through read and write.
 * Each call retries on EINTR and returns 0 when nothing can move now.
 */
#include "door/line_raw.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

size_t raw_read(Line& line, char* buf, size_t n) {
  if (line.in_fd < 0 || line.hung_up || n == 0) return 0;
  for (;;) {
    ssize_t got = line.socket ? ::recv(line.in_fd, buf, n, MSG_DONTWAIT) : ::read(line.in_fd, buf, n);
    if (got > 0) return static_cast<size_t>(got);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    line.hung_up = true;  // end of file, a reset or an I/O error: the caller is gone
    return 0;
  }
}

size_t raw_write(Line& line, const char* buf, size_t n) {
  if (line.out_fd < 0 || line.hung_up || n == 0) return 0;
  for (;;) {
    ssize_t put = line.socket ? ::send(line.out_fd, buf, n, MSG_DONTWAIT | MSG_NOSIGNAL)
                              : ::write(line.out_fd, buf, n);
    // A write that takes 0 bytes is returned as it is; only an error marks the line hung up,
    // unlike a read of 0, which is end of file.
    if (put >= 0) return static_cast<size_t>(put);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    line.hung_up = true;
    return 0;
  }
}
