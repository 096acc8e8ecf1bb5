// The caller's line: the transport under the port driver.  Every way a caller
// reaches the door ends up as a pair of file descriptors (often the same one):
// standard input and output under Linux BBS software, a pseudo-terminal or a
// serial device named by path, one of the PC's serial ports, a descriptor the
// BBS left open for the door, or a telnet connection (door/telnet_line.h).
//
// Reads and writes never block.  A line is "hung up" for good once it reports
// end of file or an I/O error (or the process got SIGHUP); a serial device also
// loses the carrier when DCD drops, a connection when the peer closes or
// resets it.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct TelnetLink;

struct Line {
  int in_fd = -1;
  int out_fd = -1;
  bool owns_fds = false;     // opened by the door: closed at the end
  bool modem_lines = false;  // DCD, CTS and DTR can be read and set
  bool hung_up = false;
  // Terminal settings to put back at the end.
  bool restore_in = false, restore_out = false;
  termios saved_in{}, saved_out{};
  // Descriptor flags of standard input and output before the door made them
  // non-blocking, to put back (-1: not changed).
  int saved_flags_in = -1, saved_flags_out = -1;
  dev_t device = 0;          // the terminal device, 0 when it is none
  // A socket is read and written with per-call flags, so the open file the
  // BBS shares with the door keeps its own (blocking) mode.
  bool socket = false;
  int saved_notsent_lowat = -1;  // a TCP socket's unsent-bytes mark to put back
  // The telnet protocol on the line; none on a plain byte line.
  std::shared_ptr<TelnetLink> telnet;
};

// The caller on standard input and output.  A terminal there is put into raw
// mode (restored by line_close).
bool line_open_stdio(Line& line);

// A serial device or pseudo-terminal named by path, opened without becoming
// the controlling terminal.  Raw mode for input and output, speed and line
// format untouched.  False when it cannot be opened.
bool line_open_path(Line& line, const std::string& path);

// The serial device of a PC UART: the device whose base address and IRQ match
// (TIOCGSERIAL), else the standard table 3F8 / 2F8 / 3E8 / 2E8 = ttyS0..ttyS3.
// Empty when the base is none of these.
std::string serial_device_for_uart(uint16_t base, uint16_t irq);
// The serial device of COM n (1-4), empty for other numbers.
std::string serial_device_for_com(int com);

// A descriptor the BBS left open for the door (a serial line's handle): raw
// mode when it is a terminal, left open at the end.  False when it is not open.
bool line_open_descriptor(Line& line, int fd);

// Restores the terminal settings and closes what the door opened.
void line_close(Line& line);

// Reads what is there without waiting.  Returns the number of bytes, 0 when
// none are waiting; marks the line hung up on end of file or an I/O error.
size_t line_read(Line& line, char* buf, size_t n);
// Writes what the line takes without waiting; returns the number of bytes
// taken.  An error other than "would block" marks the line hung up.
size_t line_write(Line& line, const char* buf, size_t n);

// Carrier: the line is not hung up and, on a serial device, DCD is high.
bool line_carrier(Line& line);
// CTS on a serial device (always true elsewhere).
bool line_cts(Line& line);
// DSR and DTR for the port status page.
bool line_dsr(Line& line);
bool line_dtr(Line& line);
// Raises or drops DTR (and RTS) on a serial device.
void line_set_dtr(Line& line, bool on);

// Throws away what the kernel still holds to send / has received (a socket's
// send queue cannot be emptied: it is kept short instead, see telnet_line.h).
void line_flush_output(Line& line);
void line_flush_input(Line& line);
// True when the kernel has sent everything written (or cannot tell).
bool line_output_sent(Line& line);

// Bytes the line holds back for itself: protocol answers or the rest of an
// escape waiting to be written, caller's bytes already decoded waiting to be
// read.  The event loop must not sleep on these.
bool line_output_waiting(const Line& line);
bool line_input_waiting(const Line& line);
// Writes what the line holds back, as far as the descriptor takes it.
void line_send_waiting(Line& line);
