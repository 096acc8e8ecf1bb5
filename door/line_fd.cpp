// Reading, writing and modem lines of an open caller's line.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <linux/sockios.h>

#include "door/line.h"
#include "door/line_raw.h"
#include "door/telnet_line.h"

namespace {

// The TIOCMGET status bits, or -1 when the line has no modem lines or the ioctl fails; the callers
// below read -1 as every modem line high, so a pipe, socket or pseudo-terminal always shows
// carrier, CTS, DSR and DTR.
int modem_bits(Line& line) {
  int bits = 0;
  if (!line.modem_lines || ::ioctl(line.out_fd, TIOCMGET, &bits) != 0) return -1;
  return bits;
}

}  // namespace

size_t line_read(Line& line, char* buf, size_t n) {
  if (line.telnet) return telnet_line_read(line, buf, n);
  return raw_read(line, buf, n);
}

size_t line_write(Line& line, const char* buf, size_t n) {
  if (line.telnet) return telnet_line_write(line, buf, n);
  return raw_write(line, buf, n);
}

bool line_carrier(Line& line) {
  // A closed or hung-up line has no carrier whatever the modem bits say; otherwise carrier drops
  // only when DCD can be read and is low.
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
  // DTR and RTS are raised or dropped together by one TIOCMBIS or TIOCMBIC, and the ioctl's result
  // is not checked.
  int bits = TIOCM_DTR | TIOCM_RTS;
  ::ioctl(line.out_fd, on ? TIOCMBIS : TIOCMBIC, &bits);
}

void line_flush_output(Line& line) {
  // Only a terminal device (device not 0) has a kernel queue to discard; on a socket or pipe
  // nothing happens.
  if (line.out_fd >= 0 && line.device != 0) ::tcflush(line.out_fd, TCOFLUSH);
}

void line_flush_input(Line& line) {
  if (line.telnet) telnet_line_flush_input(line);
  else if (line.in_fd >= 0 && line.device != 0) ::tcflush(line.in_fd, TCIFLUSH);
}

bool line_output_sent(Line& line) {
  if (line.out_fd < 0 || line.hung_up) return true;
  // Bytes the telnet layer still holds count as unsent before the kernel is asked.
  if (line_output_waiting(line)) return false;
  int queued = 0;
  // A socket counts what it has not put on the wire yet; a terminal what it
  // has not transmitted.
  if (line.socket) return ::ioctl(line.out_fd, SIOCOUTQNSD, &queued) != 0 || queued <= 0;
  // A pipe has no queue to ask about, and a failed TIOCOUTQ also reads as sent, so a wait for
  // output to drain never hangs on a line that cannot tell.
  if (line.device == 0) return true;
  if (::ioctl(line.out_fd, TIOCOUTQ, &queued) != 0) return true;
  return queued <= 0;
}

// Both are false on a plain byte line, which holds nothing back.
bool line_output_waiting(const Line& line) { return line.telnet && telnet_line_output_waiting(line); }

bool line_input_waiting(const Line& line) { return line.telnet && telnet_line_input_waiting(line); }

void line_send_waiting(Line& line) {
  if (line.telnet) telnet_line_send_waiting(line);
}
