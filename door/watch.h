// The watches that end a call on their own, driven by the PC's 18.2 Hz timer
// tick (platform/tick_clock.h): the carrier watch, the door's minute clock
// that asks for a status-line refresh, and keyboard inactivity with its
// warning beeps and hang-up.
//
// Ticks are not interrupts here: door_service() runs every tick that has
// passed since the last call (watch_run_due_ticks), and sleeps until the next
// tick that does something (watch_ms_until_due).  The arithmetic is the PC's:
// a door second is 19 ticks, a door minute 59 door seconds (1121 ticks, about
// 61.6 s), the carrier is checked on every 9th tick after the first 10.
#pragma once

#include <cstdint>

struct WatchState {
  bool running = false;
  bool suspended = false;   // a child program has the line: no watches
  uint64_t last_tick = 0;   // the last tick already run
  int tick_count = 0;       // ticks towards the next door second
  int carrier_countdown = 10;
  int carrier_misses = 0;   // never reset: ten short drops end a call
  int seconds = 0;          // the minute clock
  int idle_seconds = 0;
  int idle_minutes = 0;
  int warn_minutes = 2;
  int hangup_minutes = 5;
  int beep_ticks = 0;       // ticks left of a sounding beep
  bool timeout_flag = false;  // inactivity ended the call: stop waiting for the line
  bool status_refresh_due = false;
  int beeps = 0;            // beeps sounded, for the tests
};

// The watches of this call: started by door_start(), run by the event loop
// (door/events.h); the inactivity limits are the store's to set
// (door_set_timeouts), the key poll resets the idle count for local keys and
// takes the status refresh, a child program suspends the ticks.
extern WatchState door_watch;

// Starts the ticks from now.
void watch_start();
void watch_stop();

// Runs every tick up to the current one.
void watch_run_due_ticks();
// One tick of the handler.
void watch_tick();
// Milliseconds until the next tick that has work (0: due now, -1: none).
int watch_ms_until_due();

// Any key or received byte: the caller is there.
void watch_reset_idle();

// The inactivity limits in door minutes: a beep each minute from `warn`, the
// call ends at `hangup`.  The store uses (1, 3), and (5, 10) while a long
// listing runs.  Also resets the idle counters.
void door_set_timeouts(uint8_t warn_minutes, uint8_t hangup_minutes);

// The warning beep: the local speaker (unless the sysop turned the caller
// alarm's bell off) and a BEL straight to the caller when the line is idle.
void door_beep();
