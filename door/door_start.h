// Start and end of the door session.
//
// The store's order:
//   door_session.door_offhook_on_loss = true;
//   door_set_timeouts(1, 3);
//   door_session.door_default_colour = 7;
//   if (door_start(argv[1], argv[2], argv[3]) != 0) exit(1);   // shows nothing
//   door_set_ansi(1);
//   ... the call ...
//   door_end();
//   exit(0);
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Reads the drop file (drop_path; null counts as missing), decides the line
// from the port options (null or empty when absent), takes the line over,
// opens the local console, installs the signal handlers and the ticks, and
// draws the status lines.  Returns 0, or an error code with nothing shown and
// nothing left changed:
//   1 drop file cannot be opened (or no path), 2 no caller in it (a
//   DOOR32.SYS too short or of an unknown comm type), 3 unknown drop file
//   name, 7 malformed port option or DOOR32.SYS handle, 8 the line named by
//   the option or handle does not exist (a handle not open, not a socket where
//   one is needed, or a listening socket), 9 drop file too large.
// The start is logged (the call's drop file and line), and so is a refusal,
// in the words door_start_refusal() keeps.
int16_t door_start(const char* drop_path, const char* option2, const char* option3);

// The sysop's words for the last refusal of door_start: what is wrong, naming
// the drop file, the option or the device, and the error code.
const std::string& door_start_refusal();

// A warning about the line of a call that did start, for the sysop's screen
// (it is logged already); empty when there is none.  A drop file's COM
// number with no serial port gives a call with no line at all, which only
// the inactivity limit ends; a serial device that is missing or has no
// carrier ends the call at once.
const std::string& door_start_notice();

// What ended the call, when the store ended it itself for a reason of its
// own; door_end logs it instead of the exit reason's words.
void door_note_end(std::string_view why);

// Ends the session: PCBOARD.SYS written back, the closing message of
// door_exit_reason shown (to the local screen only when the caller is gone,
// then with the modem hung up on a serial line), the line drained and given
// back, the terminals restored, the end and its reason logged.  The caller
// then exits.
void door_end();
