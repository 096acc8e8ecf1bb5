// The door framework in one include: the session record, caller output and
// input, the port's purges and the start and end of the session.
//
// A store routine reads everything through the door and tests
// door_session.door_exiting after every input; see input.h for the pattern.
// Keys and lines come back as values (key_poll.h, input.h); the answer line
// door_session.door_input_buffer stays the store's shared slot.
//
// What the door says about its start (a refusal in words, where standard
// error may show it) is start_report.h; the start, a refusal and the end of
// each call are logged (platform/system_log.h).
//
// Inside, calls run one way, from the top down: start and end; the sysop
// keys (sysop_keys.h: chat, the shell, the toggles), which door_start hands
// to the key poll as its handler; line input (input.h) and output
// (output.h); the port's waits (port_waits.h); the key poll (key_poll.h);
// the event loop (events.h); the watches (watch.h) and the status lines;
// the port driver (port.h), the local console (local_console.h: the
// terminal, or the console socket and its viewers) and the line under it.
// Whatever waits hands control down to the event loop, which never calls
// back up.
#pragma once

#include "door/colour_codes.h"
#include "door/door_start.h"
#include "door/events.h"
#include "door/input.h"
#include "door/key_poll.h"
#include "door/output.h"
#include "door/port.h"
#include "door/port_waits.h"
#include "door/session.h"
#include "door/session_time.h"
#include "door/start_report.h"
#include "door/watch.h"
