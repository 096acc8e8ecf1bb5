// The sysop console served on the node's console socket (door/console_socket.h)
// for a door that has no terminal of its own.  Console programs attach to it:
// each gets the whole screen at once, then its changes, and types the sysop's
// keys; several may watch one call.
//
// None of them can slow the caller: every write to a console is non-blocking
// into a bounded backlog.  A console that falls behind loses its backlog and
// gets the whole screen again once it reads; one that reads nothing for a
// minute, sends what is no message, or does not greet the door within a few
// seconds is dropped.  Only processes of the door's own user (or root) are
// served, and no more than a handful at once.
#pragma once

#include <poll.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "door/screen_model.h"

// A key typed at an attached console, with the console it came from.
struct ViewerKey {
  uint16_t key = 0;
  int viewer = 0;  // 1, 2, ...: which console
};

// What a console asking for the list of calls is told (an INFO body), with
// the screen served.
using ViewerInfoSource = std::string (*)(const ScreenModel& screen);

// Starts serving the console of `node` in the current directory, showing
// `model`.  False (with the reason logged) when the socket cannot be had:
// the call then goes on without a console.
bool viewers_open(std::string_view node, const ScreenModel& model, ViewerInfoSource info);
// Tells every console the call has ended (`farewell` says how), hands them
// what is still queued for a moment, and removes the socket.
void viewers_close(std::string_view farewell);
bool viewers_serving();
// True while at least one console watches.
bool viewers_watching();

// The screen's changes, for every watching console.
void viewers_broadcast(std::string_view terminal_bytes);
// The next key typed at any console; false when none waits.
bool viewers_next_key(ViewerKey& key);

// The event loop's side: the descriptors to wait on, then what arrived.
size_t viewers_poll_fds(pollfd* fds, size_t room);
void viewers_polled(const pollfd* fds, size_t n);
// Time-outs that are due; milliseconds until the next one (-1: none).
int viewers_turn();

// The sysop's shell on the terminal of console `viewer`: asks it to run the
// shell and stops drawing on it meanwhile.  False when that console is gone.
bool viewers_start_shell(int viewer);
// True until that console says the shell has ended (or goes away); it then
// gets the whole screen again.
bool viewers_in_shell(int viewer);
