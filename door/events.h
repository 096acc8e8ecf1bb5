// The door's event loop.  One thread does everything: it sleeps in poll()
// until the caller's line, the local keyboard, a signal or the next timer tick
// that has work wakes it, then moves bytes between the line and the port's
// queues (door/port.h), reads the keyboard (door/local_console.h), acts on
// signals and runs the due ticks of the watches (door/watch.h).  A door
// waiting at a prompt therefore uses no processor time to speak of.
//
// Whatever waits (the key poll, the port's waits, the store's pauses) hands
// control to the loop here; the loop calls only what lies below it.
#pragma once

#include <cstdint>

#include "door/session.h"
#include "platform/tick_clock.h"

// One round.  Waits at most `max_wait_ms` (0: does not wait at all; -1: until
// something happens or a tick with work is due).
void door_service(int max_wait_ms);

// Runs the loop until `done()` holds, the call ends or `ms` milliseconds have
// passed (-1: no limit).  True when `done()` held.
template <typename Done>
bool door_run_until(Done done, int ms) {
  const int64_t end = ms < 0 ? -1 : clock_now_ns() + static_cast<int64_t>(ms) * 1000000;
  for (;;) {
    if (done()) return true;
    if (door_session.door_exiting) return false;
    int wait = -1;
    if (end >= 0) {
      int64_t left = end - clock_now_ns();
      if (left <= 0) return false;
      wait = static_cast<int>((left + 999999) / 1000000);
    }
    door_service(wait);
  }
}

// Runs the loop for `ms` milliseconds, or less when the call ends meanwhile.
inline void door_run_for(int ms) {
  door_run_until([] { return false; }, ms);
}

// Signals: SIGHUP is a lost carrier, SIGINT the local Ctrl-Break, SIGTERM ends
// the call in order as the sysop's exit key does; SIGPIPE is ignored (a closed
// line shows as a write error).
void door_signals_install();
void door_signals_remove();
