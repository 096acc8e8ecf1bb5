// The port driver: the door's transmit and receive queues between the door and
// the caller's line (door/line.h), with the caller's flow control (Ctrl-S
// pauses, any key resumes), the Ctrl-K abort and the carrier watch's view of
// the line.
//
// Nothing here waits or runs the event loop: bytes move between the queues
// and the line when the loop (door/events.h) calls the pumps, and the
// operations that have to wait for the line (a write that finds the queue
// full, the drain, the close) are in door/port_waits.h, above the loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "door/byte_ring.h"
#include "door/line.h"

inline constexpr size_t kReceiveQueueSize = 1024;
inline constexpr size_t kTransmitQueueSize = 2048;
// The receive queue stops taking bytes from the line at this count and starts
// again at kReceiveResume (RTS flow control on a UART).
inline constexpr size_t kReceiveHold = 768;
inline constexpr size_t kReceiveResume = 512;

struct PortState {
  bool port_open = false;
  Line line;
  bool serial_device = false;  // a modem line: DTR drop and off-hook after a lost caller
  ByteRing<kReceiveQueueSize> receive;
  ByteRing<kTransmitQueueSize> transmit;
  bool rts_lowered = false;     // the receive queue is full enough to stop reading
  bool xoff_paused = false;     // the caller sent Ctrl-S
  bool resume_pending = false;  // a key ended the pause in this batch of bytes
  bool tx_full = false;         // a write found the transmit queue full
  bool cts_low = false;         // sending was found blocked (or the caller gone mid-write)
  bool carrier_required = true;
  bool abort_checking = false;  // Ctrl-K empties the transmit queue (door_abort_enable)
  bool dcd = false, dsr = false, dtr = false;  // for the port status page
  int64_t last_pump_ns = 0;     // when the line was last handed the queue (coarse clock)
};

// The port of this call: set up by door_start(), changed by the port driver
// here and its waits (door/port_waits.h) and by the event loop's pumps; the
// watches read the carrier through it; door_end() gives it back.
extern PortState door_port;

// Clears the flags and queues (also for local sessions).
void port_reset();
// Takes a line over for the session.
void port_attach(const Line& line, bool serial_device);
// Gives the line back without waiting (port_close drains first).
void port_release();

// Queues as much of `s` as fits and returns how much that was.
size_t port_queue_some(std::string_view s);
// Output goes to the line in pieces of some size rather than a system call
// per string: at once when the queue is full or the line has had nothing for
// 2 ms on the coarse clock, which moves once per timer tick (4 ms on a 250 Hz
// kernel; a finer reading for every string costs more than the copying),
// otherwise at the next string that finds it so, or the door's next key
// poll or wait.
void port_pump_soon();
// Queues one byte; a byte that finds the queue full is dropped.
void port_send_char(uint8_t ch);
// Writes one byte straight to the line, bypassing the queue.
void port_send_direct(uint8_t ch);

// Received bytes waiting, and the next of them (0 when none).
size_t port_received();
uint8_t port_receive();

bool port_carrier();
// Reads the modem lines: 0 CTS and carrier, 1 CTS low, 3 no carrier.
int port_modem_status();
void port_set_dtr(bool on);
// A write has to stop: the caller's Ctrl-K with abort checking on.
bool port_write_aborted();
// The caller vanished while a write waited for the line: the rest of the
// output is dropped and the store sees door_exiting at its next test.
void port_caller_gone_during_write();

// Discard waiting received bytes / bytes not yet sent (the kernel's too).
void door_purge_input();
void door_purge_output();

// Used by the event loop: moves bytes between the line and the queues.
// Returns the number of bytes read from the line (each one is a sign of life
// from the caller, Ctrl-S and Ctrl-K included).
size_t port_pump_receive();
// Returns the number of bytes the line took.
size_t port_pump_transmit();
// True when the loop should wait for the line to be readable / writable.
bool port_wants_read();
bool port_wants_write();
// The line holds caller's bytes it already decoded: read them without waiting.
bool port_input_waiting();
// A byte from the caller, handled as the UART's receive interrupt did.
void port_take_byte(uint8_t b);
