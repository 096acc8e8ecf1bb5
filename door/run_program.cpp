#include "door/run_program.h"

#include <fcntl.h>

#include <string>
#include <vector>

#include "door/local_console.h"
#include "door/output.h"
#include "door/port.h"
#include "door/port_waits.h"
#include "door/session.h"
#include "door/status_line.h"
#include "door/watch.h"
#include "platform/child_process.h"

namespace {

// The door keeps its descriptors non-blocking; a child expects blocking ones
// (they share the open file).
int set_blocking(int fd, bool blocking) {
  if (fd < 0) return -1;
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return -1;
  ::fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK);
  return flags;
}

}  // namespace

int16_t door_run_program(const char* path, const char* arg) {
  if (path == nullptr || path[0] == 0) return -1;
  door_newline();
  // What the door wrote reaches the caller before the program's own bytes.
  size_t queued = door_port.transmit.count();
  port_drain(queued ? queued : 1);

  door_watch.suspended = true;
  ScreenModel& screen = local_screen();
  uint8_t colour = screen.attr();
  screen.set_window_bottom(ScreenModel::kRows);
  screen.move_cursor(23, 1);
  local_console_suspend();

  ChildOptions options;
  const bool line = door_port.port_open && !door_session.door_remote_off;
  if (line) {
    options.stdin_fd = door_port.line.in_fd;
    options.stdout_fd = door_port.line.out_fd;
    set_blocking(door_port.line.in_fd, true);
    set_blocking(door_port.line.out_fd, true);
  }
  std::vector<std::string> argv{path};
  if (arg != nullptr) argv.emplace_back(arg);
  int status = run_child(argv, options);
  if (line) {
    set_blocking(door_port.line.in_fd, false);
    set_blocking(door_port.line.out_fd, false);
  }

  local_console_resume();
  screen.set_window_bottom(23);
  screen.set_attr(colour);
  watch_reset_idle();
  door_watch.suspended = false;
  status_clear();
  status_refresh();
  door_newline();
  return static_cast<int16_t>(status);
}
