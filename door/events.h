// The door's main loop step.  One thread does everything: it sleeps in poll()
// until the caller's line, the local keyboard, a signal or the next timer tick
// that has work wakes it, then moves bytes between the line and the port's
// queues, reads the keyboard, acts on signals and runs the due ticks.  A door
// waiting at a prompt therefore uses no processor time to speak of.
#pragma once

// One round.  Waits at most `max_wait_ms` (0: does not wait at all; -1: until
// something happens or a tick with work is due).
void door_service(int max_wait_ms);

// Signals: SIGHUP is a lost carrier, SIGINT the local Ctrl-Break, SIGTERM ends
// the call in order as the sysop's exit key does; SIGPIPE is ignored (a closed
// line shows as a write error).
void door_signals_install();
void door_signals_remove();
