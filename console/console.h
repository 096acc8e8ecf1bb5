// qmart-console, the sysop's console program: lists the calls in progress in
// a store, and attaches the sysop's terminal to one node's call through the
// console socket its door serves (door/console_socket.h,
// door/console_protocol.h), with the sysop keys acting on the call and the
// shell of F5 run on this terminal.
//
// Parts: the command line (console_options.h, help_text.h), the way to a node's door
// (door_link.h), the list (node_list.h), the terminal (tty_mode.h) and the
// attached session (attach.h).  It uses the door's key decoder, socket
// names and messages, and platform/ for the shell, --help and --version.
#pragma once

#include "console/attach.h"
#include "console/console_options.h"
#include "console/door_link.h"
#include "console/help_text.h"
#include "console/node_list.h"
#include "console/tty_mode.h"

// Exit statuses.
inline constexpr int kConsoleDone = 0;
inline constexpr int kConsoleFailed = 1;
inline constexpr int kConsoleUsage = 2;
