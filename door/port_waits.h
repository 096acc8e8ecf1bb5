// The port's operations that have to wait for the line: a string written
// while the transmit queue is full (and held by the caller's Ctrl-S), the
// drain before the port is given back, and the close.  Each wait hands
// control to the event loop (door/events.h) until what it waits for has
// happened; the loop itself never comes back here.
#pragma once

#include <cstddef>
#include <string_view>

// Queues a string for the caller; waits only when the queue is full.  The
// write ends early when the caller aborts with Ctrl-K (abort checking on),
// is gone, or the call ends.
void port_send_string(std::string_view s);

// Waits until everything queued has gone out, `steps` steps of 55 ms at a
// time; true when it gave up (the line took nothing for five such cycles).
bool port_drain(size_t steps);

// Drains what is queued (unless the caller is gone) and gives the line back.
void port_close();
