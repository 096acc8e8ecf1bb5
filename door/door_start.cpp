#include "door/door_start.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "door/drop_file.h"
#include "door/events.h"
#include "door/input.h"
#include "door/key_poll.h"
#include "door/local_console.h"
#include "door/output.h"
#include "door/pcboard_sys.h"
#include "door/port.h"
#include "door/port_option.h"
#include "door/session.h"
#include "door/session_time.h"
#include "door/status_line.h"
#include "door/sysop_keys.h"
#include "door/telnet_line.h"
#include "door/watch.h"

namespace {

// The device of the controlling terminal (/dev/tty itself only names "the
// terminal of this process"), from the kernel's process status; 0 for none.
dev_t controlling_terminal() {
  std::ifstream in("/proc/self/stat");
  std::string stat;
  std::getline(in, stat);
  size_t end_of_name = stat.rfind(')');
  if (end_of_name == std::string::npos) return 0;
  std::istringstream fields(stat.substr(end_of_name + 1));
  std::string state;
  long ppid = 0, pgrp = 0, session = 0, tty_nr = 0;
  fields >> state >> ppid >> pgrp >> session >> tty_nr;
  unsigned long nr = static_cast<unsigned long>(tty_nr);
  return makedev((nr >> 8) & 0xFFF, (nr & 0xFF) | ((nr >> 12) & 0xFFF00));
}

// The sysop's console: the process's controlling terminal, unless that is
// the caller's line itself (a door run on the caller's pseudo-terminal);
// otherwise the node's console socket, for the console program.
void open_local_console(const Line& line) {
  dev_t terminal = controlling_terminal();
  if (terminal != 0 && !(line.device != 0 && terminal == line.device)) {
    int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0 && local_console_open(fd)) return;
    if (fd >= 0) ::close(fd);
  }
  local_console_serve(door_session.door_node);
}

// The caller is not there (no carrier when the door starts): the store sees
// door_exiting at its first test and the door ends without a word to the line.
void caller_gone_at_start() {
  door_session.door_exiting = 1;
  door_session.door_remote_off = 1;
}

// Opens the line the options chose.  Returns 0 or 8.
int open_line(const PortChoice& choice, Line& line) {
  switch (choice.kind) {
    case PortKind::NONE:
      return 0;
    case PortKind::STDIO:
      line_open_stdio(line);
      port_attach(line, line.modem_lines);  // a serial line may hold a modem
      return 0;
    case PortKind::TTY:
      if (!line_open_path(line, choice.path)) return 8;
      port_attach(line, line.modem_lines);
      return 0;
    case PortKind::SOCKET:
      // The BBS negotiated the connection: the door repeats none of it.
      if (int rc = line_open_telnet(line, choice.descriptor, TelnetStart::AGREED, true); rc != 0) return rc;
      port_attach(line, false);
      return 0;
    case PortKind::TELNET:
      if (choice.descriptor == 0) {
        line_open_telnet_stdio(line);
      } else if (int rc = line_open_telnet(line, choice.descriptor, TelnetStart::NEGOTIATE, false); rc != 0) {
        return rc;
      }
      port_attach(line, false);
      return 0;
    case PortKind::HANDLE:
      if (!line_open_descriptor(line, choice.descriptor)) return 8;
      port_attach(line, line.modem_lines);
      return 0;
    case PortKind::FOSSIL:
      // A FOSSIL port was set up by the BBS: no carrier test at open.
      if (choice.path.empty() || !line_open_path(line, choice.path)) return 8;
      port_attach(line, true);
      return 0;
    case PortKind::UART: {
      std::string device = serial_device_for_uart(choice.base, choice.irq);
      if (device.empty() || !line_open_path(line, device)) {
        caller_gone_at_start();
        return 0;
      }
      line_set_dtr(line, true);
      if (!line_carrier(line)) {
        line_set_dtr(line, false);
        line_close(line);
        caller_gone_at_start();
        return 0;
      }
      port_attach(line, true);
      return 0;
    }
  }
  return 0;
}

}  // namespace

int16_t door_start(const char* drop_path, const char* option2, const char* option3) {
  local_screen().set_attr(7);
  if (drop_path == nullptr || drop_path[0] == 0) return 1;

  int rc = read_drop_file(drop_path, door_session);
  if (rc != 0) return static_cast<int16_t>(rc);

  PortChoice choice;
  rc = choose_port(door_session, option2, option3, choice);
  port_reset();
  if (rc == 0 && !door_session.door_local) {
    Line line;
    rc = open_line(choice, line);
  }
  if (rc != 0) {
    if (pcboard_is_open()) pcboard_close();
    return static_cast<int16_t>(rc);
  }

  LocalTime now = local_time_now();
  session_clock_start(door_session, now);

  open_local_console(door_port.line);
  key_poll_set_sysop_keys(sysop_key);
  door_signals_install();
  watch_start();

  status_clear();
  door_session.door_input_buffer[0] = 0;
  input_reset();
  status_refresh();

  if (session_time_start(door_session, now)) {
    door_newline();
    door_set_colour(12);
    door_puts("Warning, Time adjusted due to upcoming event!");
  }
  door_newline();
  if (door_session.drop_kind == DropFileKind::PCBOARD_SYS && door_session.pcboard_older_layout)
    session_minutes_from_logon(door_session, now);
  return 0;
}
