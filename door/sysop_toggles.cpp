/*
 * Flips the sysop's settings in door_session and redraws the status line they show on. Only with a
 * PCBOARD.SYS drop file is each change also written into the file's image, through
 * pcboard_set_flag or pcboard_set_sysop_next.
 */
#include "door/sysop_toggles.h"

#include <cstddef>

#include "door/local_console.h"
#include "door/pcboard_sys.h"
#include "door/session.h"
#include "door/status_line.h"
#include "door/watch.h"

namespace {

bool with_pcboard_sys() { return door_session.drop_kind == DropFileKind::PCBOARD_SYS; }

// The new setting into PCBOARD.SYS's image: "-1" on, " 0" off.
void write_back(size_t offset, bool on) {
  if (with_pcboard_sys()) pcboard_set_flag(offset, on);
}

}  // namespace

void toggle_flag(SysopFlag flag) {
  DoorSession& s = door_session;
  switch (flag) {
    case SysopFlag::printer:
      s.printer_on = !s.printer_on;
      write_back(PCB_PRINTER_ON, s.printer_on);
      break;
    case SysopFlag::page_bell:
      s.page_bell_on = !s.page_bell_on;
      write_back(PCB_PAGE_BELL_ON, s.page_bell_on);
      break;
    case SysopFlag::caller_alarm:
      s.caller_alarm_on = !s.caller_alarm_on;
      local_console_set_bell_off(s.caller_alarm_on);
      write_back(PCB_CALLER_ALARM_ON, s.caller_alarm_on);
      break;
  }
  status_refresh();
}

void mark_sysop_next(char letter) {
  if (!with_pcboard_sys()) return;
  // Pressing the same letter again clears the mark: 'X' then Alt-X gives ' ', while 'X' then Alt-N
  // gives 'N'.
  char mark = door_session.sysop_next == letter ? ' ' : letter;
  door_session.sysop_next = mark;
  pcboard_set_sysop_next(mark);
  status_draw(kStatusMark);
}

void toggle_display() {
  DoorSession& s = door_session;
  s.door_display_on = !s.door_display_on;
  write_back(PCB_DISPLAY_ON, s.door_display_on);
  ScreenModel& screen = local_screen();
  if (!s.door_display_on) {
    screen.clear_all();
    // Nothing is drawn while the display is off, so the status refresh is only marked as due.
    door_watch.status_refresh_due = true;
    return;
  }
  screen.move_cursor(1, 1);
  local_write("<Screen Display On>", false);
  status_clear();
  status_refresh();
}
