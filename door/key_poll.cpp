#include "door/key_poll.h"

#include "door/events.h"
#include "door/local_console.h"
#include "door/port.h"
#include "door/session.h"
#include "door/session_time.h"
#include "door/status_line.h"
#include "door/watch.h"

namespace {

bool caller_extended_half = false;  // a caller's NUL waits for its scan code
SysopKeyHandler sysop_keys = nullptr;

constexpr uint8_t kCallerExtendedSkip = 0x0E;  // skipped; the key stays pending

DoorKey caller_key() {
  if (port_received() == 0) return {};
  uint8_t b = port_receive();
  if (caller_extended_half) {
    if (b == kCallerExtendedSkip) return {};
    caller_extended_half = false;
    door_session.door_extended_key = static_cast<uint16_t>(b << 8);
    return {13, door_session.door_extended_key};
  }
  if (b == 0) {
    caller_extended_half = true;
    return {};
  }
  return {b, 0};
}

// A key of the local keyboard; sysop keys are acted on and passed over.
DoorKey local_key() {
  uint16_t key = local_console_key();
  if (key == 0) return {};
  watch_reset_idle();
  if (key & 0xFF) return {static_cast<uint8_t>(key & 0xFF), 0, true};
  if (sysop_keys != nullptr && sysop_keys(key)) return {};
  door_session.door_extended_key = key;
  return {0, key, true};
}

}  // namespace

void key_poll_reset() { caller_extended_half = false; }

void key_poll_set_sysop_keys(SysopKeyHandler handler) { sysop_keys = handler; }

void door_wait() {
  // A byte already queued (the second half of an extended key) needs no wait.
  if (port_received() == 0) door_service(-1);
}

DoorKey door_inkey() {
  // Pick up what arrived, without waiting.
  if (port_received() == 0) door_service(0);
  // A call already ending keeps the reason it ends for.
  if (!door_session.door_exiting) door_time_check();
  if (door_watch.status_refresh_due) {
    door_watch.status_refresh_due = false;
    status_refresh();
  }
  door_session.door_extended_key = 0;
  DoorKey key = local_key();
  if (!key.none()) return key;
  return caller_key();
}
