// The port driver: the door's transmit and receive queues between the door and
// the caller's line (door/line.h), with the caller's flow control (Ctrl-S
// pauses, any key resumes), the Ctrl-K abort, the carrier watch's view of the
// line and the drain at the end.
//
// Bytes move between the queues and the line in door_service() (door/events.h),
// which the waits and the key polls call; nothing here blocks except where a
// write finds the transmit queue full.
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
};

extern PortState door_port;

// Clears the flags and queues (also for local sessions).
void port_reset();
// Takes a line over for the session.
void port_attach(const Line& line, bool serial_device);
// Drains what is queued (unless the caller is gone) and gives the line back.
void port_close();

// Queues a string for the caller; waits only when the queue is full.
void port_send_string(std::string_view s);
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
// Waits until everything queued has gone out; true when it gave up.
bool port_drain(size_t steps);

// Discard waiting received bytes / bytes not yet sent (the kernel's too).
void door_purge_input();
void door_purge_output();

// Used by door_service(): moves bytes between the line and the queues.
void port_pump_receive();
// Returns the number of bytes the line took.
size_t port_pump_transmit();
// True when door_service() should wait for the line to be readable / writable.
bool port_wants_read();
bool port_wants_write();
// A byte from the caller, handled as the UART's receive interrupt did.
void port_take_byte(uint8_t b);
