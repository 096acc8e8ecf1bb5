// Opening and closing the caller's line.
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "door/line.h"

namespace {

// Input and output raw: no echo, no line editing, no signals from the
// caller's keys, no flow control by the terminal (Ctrl-S and Ctrl-K are the
// door's), no output translation.  Speed, character size and parity stay as
// the BBS set them.
void make_raw(termios& t) {
  // Clearing ICRNL keeps Enter as CR (13) instead of LF, and clearing IXON and IXOFF leaves the
  // flow-control characters to arrive as keys.
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                      IXON | IXOFF | IXANY);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // One byte completes a read with no timer; the door's descriptors are non-blocking anyway, so
  // reads return at once.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
}

// Saves the current settings into `saved` and returns true only when they could be read, which is
// what lets line_close restore them; a failing tcsetattr is not reported.
bool set_raw(int fd, termios& saved) {
  if (::tcgetattr(fd, &saved) != 0) return false;
  termios raw = saved;
  make_raw(raw);
  ::tcsetattr(fd, TCSANOW, &raw);
  return true;
}

// The terminal's device number from st_rdev, or 0 for anything that is not a terminal; a zero
// device later means no tcflush and no TIOCOUTQ.
dev_t terminal_device(int fd) {
  struct stat st;
  if (!::isatty(fd) || ::fstat(fd, &st) != 0) return 0;
  return st.st_rdev;
}

// Returns the flags from before O_NONBLOCK was added, or -1 when F_GETFL fails, so line_close
// knows whether and what to put back.
int set_nonblocking(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  return flags;
}

// Only the first line is read; a missing file gives an empty string, which strtoul turns into 0.
std::string read_small_file(const std::string& path) {
  std::ifstream in(path);
  std::string text;
  std::getline(in, text);
  return text;
}

}  // namespace

bool line_open_stdio(Line& line) {
  // Starting from a fresh Line keeps nothing of an earlier line, such as a telnet link or saved
  // settings.
  line = Line{};
  line.in_fd = 0;
  line.out_fd = 1;
  line.device = terminal_device(0);
  if (line.device != 0) line.restore_in = set_raw(0, line.saved_in);
  dev_t out_device = terminal_device(1);
  // When standard input and output are the same terminal they share one st_rdev, so only input is
  // made raw and restored; settings belong to the device and one save is enough.
  if (out_device != 0 && out_device != line.device) line.restore_out = set_raw(1, line.saved_out);
  // Output's device becomes the line's device only when standard input is no terminal.
  if (line.device == 0) line.device = out_device;
  // Standard input and output stay the BBS's (owns_fds false), so their old flags are kept for
  // line_close.
  line.saved_flags_in = set_nonblocking(0);
  line.saved_flags_out = set_nonblocking(1);
  int bits;
  line.modem_lines = ::ioctl(1, TIOCMGET, &bits) == 0;
  return true;
}

bool line_open_path(Line& line, const std::string& path) {
  line = Line{};
  // O_NONBLOCK here also serves the later reads and writes; the door owns this descriptor and
  // closes it, so its flags are not saved.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  line.in_fd = line.out_fd = fd;
  line.owns_fds = true;
  line.device = terminal_device(fd);
  if (line.device != 0) line.restore_in = set_raw(fd, line.saved_in);
  int bits;
  line.modem_lines = ::ioctl(fd, TIOCMGET, &bits) == 0;
  return true;
}

bool line_open_descriptor(Line& line, int fd) {
  line = Line{};
  // F_GETFL failing shows fd is not an open descriptor.
  if (fd < 0 || ::fcntl(fd, F_GETFL) < 0) return false;
  line.in_fd = line.out_fd = fd;
  line.device = terminal_device(fd);
  if (line.device != 0) line.restore_in = set_raw(fd, line.saved_in);
  // One set of flags is saved because input and output share the descriptor.
  line.saved_flags_in = set_nonblocking(fd);
  int bits;
  line.modem_lines = ::ioctl(fd, TIOCMGET, &bits) == 0;
  return true;
}

void line_close(Line& line) {
  // TCSADRAIN lets output still queued be transmitted before the old settings return.
  if (line.restore_in) ::tcsetattr(line.in_fd, TCSADRAIN, &line.saved_in);
  if (line.restore_out) ::tcsetattr(line.out_fd, TCSADRAIN, &line.saved_out);
  // The unsent-bytes mark saved when the telnet line took a TCP socket goes back before the BBS
  // has the socket again.
  if (line.saved_notsent_lowat >= 0)
    ::setsockopt(line.out_fd, IPPROTO_TCP, TCP_NOTSENT_LOWAT, &line.saved_notsent_lowat,
                 sizeof line.saved_notsent_lowat);
  if (line.owns_fds) {
    ::close(line.in_fd);
    if (line.out_fd != line.in_fd) ::close(line.out_fd);
  } else {
    // Descriptors shared with the BBS get their mode back.
    if (line.saved_flags_in >= 0) ::fcntl(line.in_fd, F_SETFL, line.saved_flags_in);
    if (line.out_fd != line.in_fd && line.saved_flags_out >= 0) ::fcntl(line.out_fd, F_SETFL, line.saved_flags_out);
  }
  // The reset leaves nothing to restore or close, so a second line_close does nothing.
  line = Line{};
}

std::string serial_device_for_uart(uint16_t base, uint16_t irq) {
  // The kernel lists each serial port's address and IRQ; reading them has no
  // effect on the ports (opening one would raise its DTR).
  if (DIR* dir = ::opendir("/sys/class/tty")) {
    std::string found;
    while (dirent* e = ::readdir(dir)) {
      // Only ttyS entries count; a port file is read as hex and an irq file as decimal.
      if (std::strncmp(e->d_name, "ttyS", 4) != 0) continue;
      std::string sys = std::string("/sys/class/tty/") + e->d_name;
      unsigned long port = std::strtoul(read_small_file(sys + "/port").c_str(), nullptr, 16);
      unsigned long port_irq = std::strtoul(read_small_file(sys + "/irq").c_str(), nullptr, 10);
      // A base of 0 never matches, so ports the kernel lists with no address are passed over.
      if (port == base && port != 0 && port_irq == irq) {
        found = std::string("/dev/") + e->d_name;
        break;
      }
    }
    ::closedir(dir);
    if (!found.empty()) return found;
  }
  // Reached when sysfs cannot be read or nothing matched; the table ignores the IRQ.
  switch (base) {
    case 0x3F8: return "/dev/ttyS0";
    case 0x2F8: return "/dev/ttyS1";
    case 0x3E8: return "/dev/ttyS2";
    case 0x2E8: return "/dev/ttyS3";
    default: return "";
  }
}

std::string serial_device_for_com(int com) {
  static const uint16_t kBase[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
  // COM1 and COM3 pair with IRQ 4, COM2 and COM4 with IRQ 3: COM2 looks for base 0x2F8 on IRQ 3,
  // else falls back to /dev/ttyS1.
  static const uint16_t kIrq[4] = {4, 3, 4, 3};
  if (com < 1 || com > 4) return "";
  return serial_device_for_uart(kBase[com - 1], kIrq[com - 1]);
}
