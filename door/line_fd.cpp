// Reading, writing and modem lines of an open caller's line.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "door/line.h"

namespace {

int modem_bits(Line& line) {
  int bits = 0;
  if (!line.modem_lines || ::ioctl(line.out_fd, TIOCMGET, &bits) != 0) return -1;
  return bits;
}

}  // namespace

size_t line_read(Line& line, char* buf, size_t n) {
  if (line.in_fd < 0 || line.hung_up || n == 0) return 0;
  for (;;) {
    ssize_t got = ::read(line.in_fd, buf, n);
    if (got > 0) return static_cast<size_t>(got);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    line.hung_up = true;  // end of file or an I/O error: the caller is gone
    return 0;
  }
}

size_t line_write(Line& line, const char* buf, size_t n) {
  if (line.out_fd < 0 || line.hung_up || n == 0) return 0;
  for (;;) {
    ssize_t put = ::write(line.out_fd, buf, n);
    if (put >= 0) return static_cast<size_t>(put);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    line.hung_up = true;
    return 0;
  }
}

bool line_carrier(Line& line) {
  if (line.out_fd < 0 || line.hung_up) return false;
  int bits = modem_bits(line);
  return bits < 0 || (bits & TIOCM_CD) != 0;
}

bool line_cts(Line& line) {
  int bits = modem_bits(line);
  return bits < 0 || (bits & TIOCM_CTS) != 0;
}

bool line_dsr(Line& line) {
  int bits = modem_bits(line);
  return bits < 0 || (bits & TIOCM_DSR) != 0;
}

bool line_dtr(Line& line) {
  int bits = modem_bits(line);
  return bits < 0 || (bits & TIOCM_DTR) != 0;
}

void line_set_dtr(Line& line, bool on) {
  if (!line.modem_lines) return;
  int bits = TIOCM_DTR | TIOCM_RTS;
  ::ioctl(line.out_fd, on ? TIOCMBIS : TIOCMBIC, &bits);
}

void line_flush_output(Line& line) {
  if (line.out_fd >= 0 && line.device != 0) ::tcflush(line.out_fd, TCOFLUSH);
}

void line_flush_input(Line& line) {
  if (line.in_fd >= 0 && line.device != 0) ::tcflush(line.in_fd, TCIFLUSH);
}

bool line_output_sent(Line& line) {
  if (line.out_fd < 0 || line.hung_up || line.device == 0) return true;
  int queued = 0;
  if (::ioctl(line.out_fd, TIOCOUTQ, &queued) != 0) return true;
  return queued <= 0;
}
