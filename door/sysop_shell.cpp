#include "door/sysop_shell.h"

#include <cstdint>

#include "door/console_info.h"
#include "door/console_viewers.h"
#include "door/events.h"
#include "door/local_console.h"
#include "door/output.h"
#include "door/port.h"
#include "door/port_waits.h"
#include "door/session.h"
#include "door/status_line.h"
#include "door/watch.h"
#include "platform/sysop_shell.h"

namespace {

bool in_shell = false;

// The screen as a child program finds it: the window lifted to row 25, the
// cursor on row 23, the watches resting.
struct ChildScreen {
  uint8_t colour = 7;

  ChildScreen() {
    door_newline();
    door_watch.suspended = true;
    ScreenModel& screen = local_screen();
    colour = screen.attr();
    screen.set_window_bottom(ScreenModel::kRows);
    screen.move_cursor(23, 1);
  }
  ~ChildScreen() {
    ScreenModel& screen = local_screen();
    screen.set_window_bottom(23);
    screen.set_attr(colour);
    door_watch.suspended = false;
    status_clear();
    status_refresh();
    door_newline();
  }
  ChildScreen(const ChildScreen&) = delete;
  ChildScreen& operator=(const ChildScreen&) = delete;
};

void shell_on_terminal() {
  if (local_console_fd() < 0) return;  // the terminal has gone
  // The door waits for the shell without serving the line: what the caller
  // was told goes out first.
  size_t queued = door_port.transmit.count();
  port_drain(queued ? queued : 1);
  local_console_suspend();
  run_sysop_shell(local_console_fd());
  local_console_resume();
}

// The console program runs the shell on its own terminal and says when it
// has ended; meanwhile the door keeps the line and the other consoles going.
void shell_on_console(int viewer) {
  local_console_flush();
  if (!viewers_start_shell(viewer)) return;
  while (viewers_in_shell(viewer) && !door_session.door_exiting) door_service(-1);
}

}  // namespace

void sysop_shell() {
  if (in_shell) return;
  in_shell = true;
  ActivityNote note("waiting while the sysop is in a shell");
  int source = local_console_key_source();
  door_newline();
  door_puts_ansi("Sysop has exited to DOS, please standby ...");
  {
    ChildScreen child;
    if (source == 0) shell_on_terminal();
    else shell_on_console(source);
  }
  door_puts_ansi("Sysop has returned. Thanks for waiting. ");
  door_newline();
  in_shell = false;
}
