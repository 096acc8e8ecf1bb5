/*
 * Moves bytes between the door and its line through two queues in door_port. port_pump_receive
 * reads the line and passes each byte to port_take_byte, which handles Ctrl-K abort, Ctrl-S pause
 * and the receive hold. port_send_char queues output, and port_pump_soon or port_pump_transmit
 * writes it out in chunks until the line accepts less. The port_wants_* functions tell a poller
 * which directions to wait on, and port_modem_status samples the line's signals.
 */
#include "door/port.h"

#include "door/session.h"
#include "platform/tick_clock.h"

PortState door_port;

namespace {

constexpr uint8_t kCtrlK = 0x0B;
constexpr uint8_t kCtrlS = 0x13;

}  // namespace

void port_pump_soon() {
  // Output waits up to 2 ms so that bursts are gathered. If the last pump was 1 ms ago, a new byte
  // stays queued unless the queue is full.
  constexpr int64_t kGatherNs = 2 * 1000000;
  if (door_port.transmit.full() || clock_coarse_ns() - door_port.last_pump_ns >= kGatherNs) port_pump_transmit();
}

void port_reset() {
  door_port.receive.clear();
  door_port.transmit.clear();
  // Chained assignment clears all three flags.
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

void port_caller_gone_during_write() {
  door_port.cts_low = true;
  // Losing the line during a write ends the door and stops any further caller output.
  door_session.door_exiting = 1;
  door_session.door_remote_off = 1;
}

bool port_write_aborted() { return door_port.abort_checking && door_session.door_output_aborted; }

void port_take_byte(uint8_t b) {
  // Ctrl-K only sets the abort flag; it never enters the receive queue.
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
  // Any other byte clears the abort flag.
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
  // Ctrl-S pauses transmission and is not passed on as input.
  if (b == kCtrlS) {
    door_port.xoff_paused = true;
    return;
  }
  if (door_port.receive.full()) door_port.receive.pop();  // the oldest byte is lost
  door_port.receive.push(b);
  // Once kReceiveHold bytes wait, reading stops until port_receive drains the queue to
  // kReceiveResume.
  if (door_port.receive.count() >= kReceiveHold) door_port.rts_lowered = true;
}

size_t port_pump_receive() {
  if (!door_port.port_open || door_port.rts_lowered) return 0;
  uint8_t buf[kReceiveQueueSize];
  // Reading no more than the free space means every byte kept fits into the queue.
  size_t room = kReceiveQueueSize - door_port.receive.count();
  size_t got = line_read(door_port.line, reinterpret_cast<char*>(buf), room);
  for (size_t i = 0; i < got; ++i) port_take_byte(buf[i]);
  // A key that resumed output swallows at most the byte after it in the same
  // batch; the next batch starts afresh.
  door_port.resume_pending = false;
  return got;
}

size_t port_pump_transmit() {
  if (!door_port.port_open) return 0;
  // The line's own protocol answers go out even while the caller holds the
  // output with Ctrl-S.
  line_send_waiting(door_port.line);
  // While paused, queued output stays in the queue.
  if (door_port.xoff_paused) return 0;
  door_port.last_pump_ns = clock_coarse_ns();
  size_t sent = 0;
  while (!door_port.transmit.empty()) {
    size_t n = 0;
    const uint8_t* chunk = door_port.transmit.front_chunk(n);
    size_t put = line_write(door_port.line, reinterpret_cast<const char*>(chunk), n);
    door_port.transmit.drop_front(put);
    sent += put;
    // When the line accepts less than the chunk, pumping stops and the rest waits for the next
    // pump.
    if (put < n) break;
  }
  return sent;
}

bool port_wants_read() {
  return door_port.port_open && !door_port.line.hung_up && !door_port.rts_lowered;
}

bool port_wants_write() {
  if (!door_port.port_open || door_port.line.hung_up) return false;
  return line_output_waiting(door_port.line) || (!door_port.xoff_paused && !door_port.transmit.empty());
}

bool port_input_waiting() {
  return door_port.port_open && !door_port.rts_lowered && line_input_waiting(door_port.line);
}

size_t port_queue_some(std::string_view s) {
  return door_port.transmit.push_some(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

void port_send_char(uint8_t ch) {
  if (!door_port.port_open || door_session.door_local) return;
  // When the queue is full, the byte is dropped and tx_full records the loss.
  if (!door_port.transmit.push(ch)) {
    door_port.tx_full = true;
    return;
  }
  port_pump_soon();
}

// Bypasses the queue, the pause and the door_local check: the byte is written to the line
// immediately.
void port_send_direct(uint8_t ch) {
  if (!door_port.port_open) return;
  char c = static_cast<char>(ch);
  line_write(door_port.line, &c, 1);
}

size_t port_received() { return door_port.receive.count(); }

uint8_t port_receive() {
  if (door_port.receive.empty()) return 0;
  uint8_t b = door_port.receive.pop();
  // Reading resumes once the queue has drained to kReceiveResume.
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
  // Returns 3 when carrier is lost and either CTS is low or carrier is required. Otherwise it
  // returns 0 for CTS high and 1 for CTS low. For example, no carrier with CTS high and
  // carrier_required false returns 0.
  if (!door_port.dcd && (!cts || door_port.carrier_required)) return 3;
  return cts ? 0 : 1;
}

void port_set_dtr(bool on) {
  if (door_port.port_open) line_set_dtr(door_port.line, on);
}

void door_purge_input() {
  door_port.receive.clear();
  // Emptying the queue also ends the receive hold.
  door_port.rts_lowered = false;
  line_flush_input(door_port.line);
}

void door_purge_output() {
  door_port.transmit.clear();
  line_flush_output(door_port.line);
}

void port_release() {
  if (!door_port.port_open) return;
  line_close(door_port.line);
  door_port.port_open = false;
}
