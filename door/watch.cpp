/*
 * Runs the door's timer watches one tick at a time. watch_run_due_ticks replays each tick since
 * last_tick through watch_tick, which counts 19 ticks into a door second, checks the carrier on
 * its own countdown while the line is remote, and ends a sounding beep. Each door second moves the
 * minute clock and the idle count on; the idle count beeps from warn_minutes and ends the call at
 * hangup_minutes. All state lives in door_watch, which is shared with the event loop and the key
 * poll.
 */
#include "door/watch.h"

#include <algorithm>
#include <cstdint>

#include "door/local_console.h"
#include "door/port.h"
#include "door/session.h"
#include "platform/tick_clock.h"

WatchState door_watch;

namespace {

constexpr int kTicksPerSecond = 19;  // the tick count restarts after 18
constexpr int kSecondsPerMinute = 59;
constexpr int kCarrierEvery = 9;
constexpr int kCarrierMissesAllowed = 9;
constexpr int kBeepTicks = 4;

// The countdown starts at 10 and is set back to 9 after each check, so the carrier is looked at on
// ticks 10, 19, 28 and so on. A miss is counted only on those ticks, and the tenth miss ends the
// call.
void carrier_check() {
  if (--door_watch.carrier_countdown > 0) return;
  door_watch.carrier_countdown = kCarrierEvery;
  if (port_carrier()) return;
  ++door_watch.carrier_misses;
  // A line that reported end of file or an I/O error cannot come back: no
  // point in waiting for nine more checks.
  if (door_port.line.hung_up) door_watch.carrier_misses = kCarrierMissesAllowed + 1;
  if (door_watch.carrier_misses > kCarrierMissesAllowed) {
    door_session.door_remote_off = 1;
    door_session.door_exit_reason = ExitReason::CARRIER_LOST;
    door_session.door_exiting = 1;
  }
}

void door_second() {
  if (++door_watch.seconds >= kSecondsPerMinute) {
    door_watch.seconds = 0;
    door_watch.status_refresh_due = true;
  }
  if (++door_watch.idle_seconds < kSecondsPerMinute) return;
  door_watch.idle_seconds = 0;
  ++door_watch.idle_minutes;
  // From warn_minutes on, every idle minute beeps, and the minute equal to hangup_minutes also
  // ends the call. With (1, 3) the caller gets beeps after minutes 1 and 2 and is hung up at 3.
  if (door_watch.idle_minutes < door_watch.warn_minutes) return;
  if (door_watch.idle_minutes == door_watch.hangup_minutes) {
    door_session.door_exit_reason = ExitReason::KEYBOARD_TIMEOUT;
    door_watch.timeout_flag = true;
    door_beep();
    door_session.door_exiting = 1;
  } else {
    door_beep();
  }
}

bool remote_line() { return door_port.port_open && !door_session.door_local; }

}  // namespace

void watch_start() {
  door_watch.running = true;
  door_watch.last_tick = tick_count();
}

void watch_stop() { door_watch.running = false; }

void watch_tick() {
  if (!door_session.door_remote_off) {
    ++door_watch.tick_count;
    if (remote_line()) carrier_check();
    if (door_watch.tick_count > kTicksPerSecond - 1) {
      door_watch.tick_count = 0;
      door_second();
    }
  }
  if (door_watch.beep_ticks > 0 && --door_watch.beep_ticks == 0) local_console_speaker(false);
}

void watch_run_due_ticks() {
  if (!door_watch.running) return;
  uint64_t now = tick_count();
  // Ticks that pass while suspended are dropped rather than run later, so a child program's run
  // adds no idle time and no carrier misses.
  if (door_watch.suspended) {
    door_watch.last_tick = now;
    return;
  }
  while (door_watch.last_tick < now) {
    ++door_watch.last_tick;
    watch_tick();
  }
}

int watch_ms_until_due() {
  if (!door_watch.running || door_watch.suspended) return -1;
  // Ticks from the last one run until the next that has work: a door second,
  // a carrier check, or the end of a beep.
  uint64_t ahead = static_cast<uint64_t>(kTicksPerSecond - door_watch.tick_count);
  if (door_session.door_remote_off) ahead = UINT64_MAX;
  if (!door_session.door_remote_off && remote_line() && door_watch.carrier_countdown > 0)
    ahead = std::min<uint64_t>(ahead, static_cast<uint64_t>(door_watch.carrier_countdown));
  if (door_watch.beep_ticks > 0) ahead = std::min<uint64_t>(ahead, static_cast<uint64_t>(door_watch.beep_ticks));
  if (ahead == UINT64_MAX) return -1;
  return ms_until_tick(door_watch.last_tick + ahead);
}

void watch_reset_idle() {
  door_watch.idle_seconds = 0;
  door_watch.idle_minutes = 0;
}

void door_set_timeouts(uint8_t warn_minutes, uint8_t hangup_minutes) {
  door_watch.warn_minutes = warn_minutes;
  door_watch.hangup_minutes = hangup_minutes;
  watch_reset_idle();
}

void door_beep() {
  ++door_watch.beeps;
  if (door_session.door_display_on && !local_console_bell_off()) {
    local_console_speaker(true);
    door_watch.beep_ticks = kBeepTicks;
  }
  // The caller hears a BEL when it does not cut into queued output.
  if (remote_line() && !door_session.door_remote_off && door_port.transmit.empty()) port_send_direct(7);
}
