#include "door/port_waits.h"

#include "door/events.h"
#include "door/key_poll.h"
#include "door/port.h"
#include "door/session.h"
#include "door/watch.h"
#include "platform/tick_clock.h"

namespace {

constexpr int kPauseStepMs = 200;
constexpr int kDrainStepMs = 55;
constexpr int kDrainCycles = 5;
// Once the call is ending, a write waits this long at most for a line that
// takes nothing (a caller who no longer reads).
constexpr int64_t kEndingPatienceNs = 2000 * 1000000LL;

// Waits while the caller's Ctrl-S holds the output: steps of 200 ms, each
// polling one key (dropped; sysop keys still act), as many steps as bytes are
// queued (200 when none), until the caller resumes.
void wait_out_pause() {
  size_t limit = door_port.transmit.count() ? door_port.transmit.count() : 200;
  for (size_t step = 0; step < limit && door_port.xoff_paused; ++step) {
    door_run_until([] { return !door_port.xoff_paused || port_write_aborted(); }, kPauseStepMs);
    if (door_session.door_exiting || door_session.door_output_aborted) return;
    door_inkey();
  }
}

// Waits until the line has taken the whole queue.  The call ending does not
// cut the wait short while the line still takes bytes, so that what the door
// says last (the end of a listing, the closing message) reaches the caller;
// a line that then takes nothing for a while is given up.
void wait_for_empty_queue() {
  int64_t moved_ns = clock_now_ns();
  while (!door_port.transmit.empty()) {
    if (door_session.door_output_aborted || door_watch.timeout_flag) return;
    if (door_session.door_exiting && clock_now_ns() - moved_ns > kEndingPatienceNs) return;
    if (!port_carrier()) {
      port_caller_gone_during_write();
      return;
    }
    size_t before = door_port.transmit.count();
    door_service(door_session.door_exiting ? kDrainStepMs : -1);
    if (door_port.transmit.count() < before) moved_ns = clock_now_ns();
  }
}

bool all_sent() { return door_port.transmit.empty() && line_output_sent(door_port.line); }

}  // namespace

void port_send_string(std::string_view s) {
  if (door_port.port_open && !door_session.door_local) {
    while (!s.empty()) {
      if (port_write_aborted()) break;
      s.remove_prefix(port_queue_some(s));
      if (s.empty()) break;
      // Queue full: hand what the line takes now, then wait.
      port_pump_transmit();
      if (!door_port.transmit.full()) continue;
      door_port.tx_full = true;
      if (door_port.xoff_paused) {
        wait_out_pause();
        if (door_session.door_exiting) break;
        if (!port_carrier()) {
          port_caller_gone_during_write();
          break;
        }
      }
      door_port.tx_full = false;
      wait_for_empty_queue();
      // The wait gave up (or the caller is gone): the rest is dropped.
      if (door_watch.timeout_flag || !door_port.transmit.empty()) break;
    }
    port_pump_soon();
  }
  if (!door_port.abort_checking) door_session.door_output_aborted = false;
}

bool port_drain(size_t steps) {
  if (!door_port.port_open) return false;
  if (door_port.carrier_required && (door_session.door_remote_off || !port_carrier())) return false;
  if (steps == 0) steps = 1;
  int cycles = 0;
  while (cycles < kDrainCycles) {
    if (door_session.door_exiting) return false;
    port_pump_transmit();
    if (all_sent()) return false;
    size_t before = door_port.transmit.count();
    for (size_t i = 0; i < steps; ++i) {
      door_service(kDrainStepMs);
      if (all_sent()) return false;
      if (door_port.line.hung_up) return false;
    }
    // The line is moving: the count of fruitless cycles starts again.
    if (door_port.transmit.count() < before && !door_port.xoff_paused) cycles = 0;
    else ++cycles;
  }
  door_port.cts_low = true;
  return true;
}

void port_close() {
  if (!door_port.port_open) return;
  size_t queued = door_port.transmit.count();
  port_drain(queued ? queued : 1);
  port_release();
}
