// The sysop's terminal attached to one node's call: the door's screen is
// drawn here as it sends it, keys typed here are decoded (door/local_keys.h)
// and sent as the sysop's keys, the shell of F5 runs here, and Ctrl-]
// detaches, leaving the call as it is.
#pragma once

#include <cstdio>
#include <string>

// The key that detaches (Ctrl-]); it never reaches the door.
inline constexpr uint16_t kDetachKey = 0x1D;

// Attaches standard input and output (a terminal) to the call on `node`
// until the sysop detaches, the call ends or a signal ends the program.
// Returns the exit status; messages go to `err`.
int attach_to_node(const std::string& node, FILE* err);
