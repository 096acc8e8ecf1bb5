#include <time.h>
#include <unistd.h>

#include "door/door_start.h"
#include "door/events.h"
#include "door/local_console.h"
#include "door/output.h"
#include "door/pcboard_sys.h"
#include "door/port.h"
#include "door/port_waits.h"
#include "door/session.h"
#include "door/session_time.h"
#include "door/watch.h"
#include "platform/system_log.h"

namespace {

std::string store_end_note;

// The end of the call in words, for the log.
std::string end_words(ExitReason reason, bool ending_flag) {
  if (!store_end_note.empty()) return store_end_note;
  switch (reason) {
    case ExitReason::NORMAL:
      return ending_flag ? "the sysop ended it (Ctrl-Break)" : "the caller left";
    case ExitReason::CARRIER_LOST: return "the caller hung up (carrier lost)";
    case ExitReason::KEYBOARD_TIMEOUT: return "no key from the caller within the inactivity limit";
    case ExitReason::SYSOP_RETURN: return "the sysop ended it";
    case ExitReason::TIME_EXPIRED: return "the caller's time ran out";
  }
  return "unknown reason";
}

void sleep_ms(long ms) {
  timespec ts{ms / 1000, (ms % 1000) * 1000000L};
  while (::nanosleep(&ts, &ts) != 0) {
  }
}

// After losing the caller on a modem line: drop DTR so the modem hangs up,
// raise it again, and take the modem off hook so no new call rings in
// before the BBS is back.
void modem_off_hook() {
  port_set_dtr(false);
  sleep_ms(2000);
  port_set_dtr(true);
  sleep_ms(2000);
  door_port.carrier_required = false;  // the door talks to the modem alone now
  for (const char* p = "ATH1\r"; *p; ++p) {
    port_send_direct(static_cast<uint8_t>(*p));
    for (int i = 0; i < 20 && !line_output_sent(door_port.line); ++i) sleep_ms(55);
  }
}

}  // namespace

void door_note_end(std::string_view why) { store_end_note = std::string(why); }

void door_end() {
  door_service(0);  // signals that arrived last
  DoorSession& s = door_session;
  const bool ending_flag = s.door_exiting;

  if (s.drop_kind == DropFileKind::PCBOARD_SYS && pcboard_is_open())
    pcboard_write_back(session_time_credit_to_write());

  if (door_port.cts_low) door_port.transmit.clear();

  const bool caller_there = !s.door_remote_off;
  if (caller_there) {
    door_newline();
    if (s.door_caller_colour) door_set_colour(s.door_default_colour);
  } else if (!door_port.cts_low) {
    s.door_exit_reason = ExitReason::CARRIER_LOST;
    s.door_display_on = true;
    if (s.door_offhook_on_loss && door_port.port_open && door_port.serial_device) modem_off_hook();
  }

  const char* message = door_closing_message(s.door_exit_reason);
  if (caller_there) door_puts_ansi(message);
  else local_write(message, true);

  // The last output must reach the caller: the drain does not stop for the
  // ending flag while the port is given back.
  sig_atomic_t exiting = s.door_exiting;
  s.door_exiting = 0;
  port_close();
  s.door_exiting = exiting;

  watch_stop();
  door_signals_remove();
  local_console_close();
  system_log(LogLevel::notice, "call ended: " + end_words(s.door_exit_reason, ending_flag));
}
