// The ends of a call.
#pragma once

#include <string_view>

// The one orderly end of a call: the call's temporary files are deleted, the
// farewell written, the door ended (PCBOARD.SYS written back, the closing
// message shown, the line given back), and the program exits with status 0.
[[noreturn]] void leave_store();

// Clears the screen and shows the message; then leaves in order when the door
// has started, else exits with status 1.
[[noreturn]] void fatal_exit(std::string_view message);

// Hooks run by leave_store() before the door ends, so later parts of the store
// can release what they hold (category entries, open tables).
using LeaveHook = void (*)();
void on_leave_store(LeaveHook hook);
