#include "door/port.h"

#include "door/events.h"
#include "door/input.h"
#include "door/session.h"
#include "door/watch.h"
#include "platform/tick_clock.h"

PortState door_port;

namespace {

constexpr uint8_t kCtrlK = 0x0B;
constexpr uint8_t kCtrlS = 0x13;

// The caller vanished while a write waited for the line: the rest of the
// output is dropped and the store sees door_exiting at its next test.
void caller_gone_during_write() {
  door_port.cts_low = true;
  door_session.door_exiting = 1;
  door_session.door_remote_off = 1;
}

bool write_aborted() { return door_port.abort_checking && door_session.door_output_aborted; }

// Waits while the caller's Ctrl-S holds the output: steps of 200 ms, each
// polling one key (dropped; sysop keys still act), as many steps as bytes are
// queued (200 when none), until the caller resumes.
void wait_out_pause() {
  size_t limit = door_port.transmit.count() ? door_port.transmit.count() : 200;
  for (size_t step = 0; step < limit && door_port.xoff_paused; ++step) {
    int64_t until = clock_now_ns() + 200LL * 1000000;
    while (door_port.xoff_paused && !door_session.door_exiting && !write_aborted()) {
      int64_t left_ms = (until - clock_now_ns()) / 1000000;
      if (left_ms <= 0) break;
      door_service(static_cast<int>(left_ms));
    }
    if (door_session.door_exiting || door_session.door_output_aborted) return;
    door_inkey();
  }
}

// Waits until the line has taken the whole queue.
void wait_for_empty_queue() {
  while (!door_port.transmit.empty()) {
    if (door_session.door_exiting || door_session.door_output_aborted || door_watch.timeout_flag) return;
    if (!port_carrier()) {
      caller_gone_during_write();
      return;
    }
    door_service(-1);
  }
}

int64_t last_pump_ns = 0;

// Output goes to the line in pieces of some size rather than a system call
// per string: at once when the queue is full or the line has had nothing for
// 2 ms, otherwise at the next string that finds it so, or the door's next key
// poll or wait.
void pump_soon() {
  constexpr int64_t kGatherNs = 2 * 1000000;
  int64_t now = clock_now_ns();
  if (door_port.transmit.full() || now - last_pump_ns >= kGatherNs) port_pump_transmit();
}

}  // namespace

void port_reset() {
  door_port.receive.clear();
  door_port.transmit.clear();
  door_port.rts_lowered = door_port.xoff_paused = door_port.resume_pending = false;
  door_port.tx_full = door_port.cts_low = false;
  door_port.carrier_required = true;
  door_session.door_output_aborted = false;
}

void port_attach(const Line& line, bool serial_device) {
  door_port.line = line;
  door_port.serial_device = serial_device;
  door_port.port_open = true;
}

void port_take_byte(uint8_t b) {
  watch_reset_idle();
  if (b == kCtrlK) {
    door_session.door_output_aborted = true;
    if (door_port.abort_checking) {
      // Stop the listing at once: what is queued and what the kernel still
      // holds for the caller are both thrown away.
      door_port.transmit.clear();
      line_flush_output(door_port.line);
    }
    return;
  }
  door_session.door_output_aborted = false;
  if (door_port.resume_pending) {  // the byte right after the resuming key
    door_port.resume_pending = false;
    return;
  }
  if (door_port.xoff_paused) {  // any key ends the pause and is not input
    door_port.xoff_paused = false;
    door_port.resume_pending = true;
    return;
  }
  if (b == kCtrlS) {
    door_port.xoff_paused = true;
    return;
  }
  if (door_port.receive.full()) door_port.receive.pop();  // the oldest byte is lost
  door_port.receive.push(b);
  if (door_port.receive.count() >= kReceiveHold) door_port.rts_lowered = true;
}

void port_pump_receive() {
  if (!door_port.port_open || door_port.rts_lowered) return;
  uint8_t buf[kReceiveQueueSize];
  size_t room = kReceiveQueueSize - door_port.receive.count();
  size_t got = line_read(door_port.line, reinterpret_cast<char*>(buf), room);
  for (size_t i = 0; i < got; ++i) port_take_byte(buf[i]);
  // A key that resumed output swallows at most the byte after it in the same
  // batch; the next batch starts afresh.
  door_port.resume_pending = false;
}

size_t port_pump_transmit() {
  if (!door_port.port_open || door_port.xoff_paused) return 0;
  last_pump_ns = clock_now_ns();
  size_t sent = 0;
  while (!door_port.transmit.empty()) {
    size_t n = 0;
    const uint8_t* chunk = door_port.transmit.front_chunk(n);
    size_t put = line_write(door_port.line, reinterpret_cast<const char*>(chunk), n);
    door_port.transmit.drop_front(put);
    sent += put;
    if (put < n) break;
  }
  return sent;
}

bool port_wants_read() {
  return door_port.port_open && !door_port.line.hung_up && !door_port.rts_lowered;
}

bool port_wants_write() {
  return door_port.port_open && !door_port.line.hung_up && !door_port.xoff_paused &&
         !door_port.transmit.empty();
}

void port_send_string(std::string_view s) {
  if (door_port.port_open && !door_session.door_local) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(s.data());
    for (size_t i = 0; i < s.size();) {
      if (write_aborted()) break;
      i += door_port.transmit.push_some(bytes + i, s.size() - i);
      if (i == s.size()) break;
      // Queue full: hand what the line takes now, then wait.
      port_pump_transmit();
      if (!door_port.transmit.full()) continue;
      door_port.tx_full = true;
      if (door_port.xoff_paused) {
        wait_out_pause();
        if (door_session.door_exiting) break;
        if (!port_carrier()) {
          caller_gone_during_write();
          break;
        }
      }
      door_port.tx_full = false;
      wait_for_empty_queue();
      if (door_session.door_exiting || door_watch.timeout_flag) break;
    }
    pump_soon();
  }
  if (!door_port.abort_checking) door_session.door_output_aborted = false;
}

void port_send_char(uint8_t ch) {
  if (!door_port.port_open || door_session.door_local) return;
  if (!door_port.transmit.push(ch)) {
    door_port.tx_full = true;
    return;
  }
  pump_soon();
}

void port_send_direct(uint8_t ch) {
  if (!door_port.port_open) return;
  char c = static_cast<char>(ch);
  line_write(door_port.line, &c, 1);
}

size_t port_received() { return door_port.receive.count(); }

uint8_t port_receive() {
  if (door_port.receive.empty()) return 0;
  uint8_t b = door_port.receive.pop();
  if (door_port.rts_lowered && door_port.receive.count() <= kReceiveResume) door_port.rts_lowered = false;
  return b;
}

bool port_carrier() { return door_port.port_open && line_carrier(door_port.line); }

int port_modem_status() {
  if (!door_port.port_open) return 3;
  door_port.dcd = line_carrier(door_port.line);
  door_port.dsr = line_dsr(door_port.line);
  door_port.dtr = line_dtr(door_port.line);
  bool cts = line_cts(door_port.line);
  door_port.cts_low = !cts;
  if (!door_port.dcd && (!cts || door_port.carrier_required)) return 3;
  return cts ? 0 : 1;
}

void port_set_dtr(bool on) {
  if (door_port.port_open) line_set_dtr(door_port.line, on);
}

bool port_drain(size_t steps) {
  if (!door_port.port_open) return false;
  if (door_port.carrier_required && (door_session.door_remote_off || !port_carrier())) return false;
  if (steps == 0) steps = 1;
  int cycles = 0;
  while (cycles < 5) {
    if (door_session.door_exiting) return false;
    port_pump_transmit();
    if (door_port.transmit.empty() && line_output_sent(door_port.line)) return false;
    size_t before = door_port.transmit.count();
    for (size_t i = 0; i < steps; ++i) {
      door_service(55);
      if (door_port.transmit.empty() && line_output_sent(door_port.line)) return false;
      if (door_port.line.hung_up) return false;
    }
    // The line is moving: the count of fruitless cycles starts again.
    if (door_port.transmit.count() < before && !door_port.xoff_paused) cycles = 0;
    else ++cycles;
  }
  door_port.cts_low = true;
  return true;
}

void door_purge_input() {
  door_port.receive.clear();
  door_port.rts_lowered = false;
  line_flush_input(door_port.line);
}

void door_purge_output() {
  door_port.transmit.clear();
  line_flush_output(door_port.line);
}

void port_close() {
  if (!door_port.port_open) return;
  size_t queued = door_port.transmit.count();
  port_drain(queued ? queued : 1);
  line_close(door_port.line);
  door_port.port_open = false;
}
