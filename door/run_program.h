// Running another program for the caller (the transfer programs of the
// downloads, the sysop's shell): the program gets the caller's line as its
// standard input and output, the door's watches rest while it runs, and the
// door takes the line back afterwards.
//
// While the program runs the door neither reads from nor writes to the line;
// it waits for the program's end and watches only for the caller hanging up
// (the line reporting a hang-up, or the carrier gone on a modem line) and for
// the call being ended (a signal).  Then the program is asked to end (the
// hang-up, or SIGTERM) and killed when it has not ended a few seconds later;
// the program runs in a process group of its own, so whatever it started goes
// with it.  A caller who hung up ends the call as a lost carrier does.
//
// How the line hands itself to a program is the one small function
// child_line_take(): a line whose descriptors the program can use as they are
// hands them over; a telnet line, whose bytes need escaping, hands over a
// pseudo-terminal instead and a relay between the two that the wait for the
// program serves (door/transfer_relay.h).
#pragma once

#include <termios.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "door/transfer_relay.h"

// The caller's line as a program sees it while it runs.
struct ChildLine {
  int in_fd = -1;   // the program's standard input; -1: the door's own is inherited
  int out_fd = -1;  // its standard output
  // Between a telnet line and the program's pseudo-terminal; null for a
  // line handed over as it is.
  std::unique_ptr<TransferRelay> relay;

  // What child_line_give_back() puts back.
  bool restore_modes = false;
  termios modes{};
  int saved_flags_in = -1, saved_flags_out = -1;
};

// Hands the caller's line over for a program: the descriptors blocking (the
// program expects that), the door's terminal settings kept to put back.  A
// local session, or a call whose caller is gone, hands nothing (in_fd -1).
ChildLine child_line_take();

// Takes the line back after the program: the door's terminal settings and
// non-blocking descriptors again, and whatever the transfer left in the
// door's queues and the kernel's receive queue thrown away.
void child_line_give_back(ChildLine& line);

// Runs argv[0] (an absolute or relative path, or a name searched on PATH) with
// the arguments argv[1...] and waits for it.  Returns its exit status, 128 +
// the signal number when a signal ended it, or -1 when it could not be
// started (a missing or non-executable file).  When it returns with
// door_session.door_exiting set, the call is over.
int16_t door_run_program(const std::vector<std::string>& argv);

// The same with one argument (none when null).
int16_t door_run_program(const char* path, const char* arg);
