#include "door/door_start.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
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
#include "door/start_report.h"
#include "door/status_line.h"
#include "door/sysop_keys.h"
#include "door/telnet_line.h"
#include "door/watch.h"
#include "platform/path_problem.h"
#include "platform/system_log.h"

namespace {

std::string start_refusal;
std::string start_notice;

// The caller's line in words, for the log.
std::string line_words(const PortChoice& choice, const std::string& device) {
  if (door_session.door_local) return "a local session";
  switch (choice.kind) {
    case PortKind::NONE: return "no caller's line";
    case PortKind::STDIO: return "the caller on standard input and output";
    default: return "the caller on " + device;
  }
}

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

// Opens the line the options chose.  Returns 0 or 8; `device` names the
// device opened (or meant).
int open_line(const PortChoice& choice, Line& line, std::string& device) {
  device = choice.path;
  switch (choice.kind) {
    case PortKind::NONE:
      start_notice = "no caller's line: the drop file names COM" + std::to_string(door_session.com_port) +
                     ", which has no standard serial port, so the call runs with no line until the inactivity "
                     "limit ends it; give the door a PORT: option (PORT:STD:0 for a door on standard input "
                     "and output)";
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
      device = serial_device_for_uart(choice.base, choice.irq);
      char port[48];
      std::snprintf(port, sizeof port, "the serial port at %X, IRQ %u", choice.base, choice.irq);
      if (device.empty() || !line_open_path(line, device)) {
        std::string why = device.empty() ? "" : path_problem(device);
        start_notice = device.empty() ? std::string("there is no serial device for ") + port + ": the call ends"
                                      : "the serial device " + device + " (" + port + ") cannot be opened: " +
                                            (why.empty() ? "it would not open" : why) + "; the call ends";
        caller_gone_at_start();
        return 0;
      }
      line_set_dtr(line, true);
      if (!line_carrier(line)) {
        line_set_dtr(line, false);
        line_close(line);
        start_notice = "no carrier on " + device + " at the start: the caller is gone and the call ends";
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

const std::string& door_start_refusal() { return start_refusal; }

const std::string& door_start_notice() { return start_notice; }

int16_t door_start(const char* drop_path, const char* option2, const char* option3) {
  local_screen().set_attr(7);
  start_refusal.clear();
  start_notice.clear();
  auto refuse = [&](int code) {
    if (pcboard_is_open()) pcboard_close();
    start_refusal = describe_start_refusal(code, drop_path, option2, option3);
    system_log(LogLevel::error, "refused to start: " + start_refusal);
    return static_cast<int16_t>(code);
  };
  if (drop_path == nullptr || drop_path[0] == 0) return refuse(1);

  int rc = read_drop_file(drop_path, door_session);
  if (rc != 0) return refuse(rc);
  system_log_set_node(door_session.door_node);

  PortChoice choice;
  std::string device;
  rc = choose_port(door_session, option2, option3, choice);
  port_reset();
  if (rc == 0 && !door_session.door_local) {
    Line line;
    rc = open_line(choice, line, device);
  }
  if (rc != 0) return refuse(rc);
  system_log(LogLevel::info, "call started: drop file " + std::string(drop_path) + ", " + line_words(choice, device));
  if (!start_notice.empty()) system_log(LogLevel::warning, start_notice);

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
