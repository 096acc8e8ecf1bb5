// The ends of a call, and the program's exit status:
//   0  the call ended (the caller left, hung up, ran out of time or was idle
//      too long, or the sysop ended it);
//   1  the door could not start (qmart/store_start.h);
//   2  the call ran, but the store found something it needs missing or
//      broken (the category list, CK.DAT, the customer file, a check that
//      could not be recorded); the system log says what.
#pragma once

#include <string_view>

inline constexpr int kExitCallEnded = 0;
inline constexpr int kExitCannotStart = 1;
inline constexpr int kExitStoreFault = 2;

// The one orderly end of a call: the call's temporary files are deleted, the
// farewell written, the door ended (PCBOARD.SYS written back, the closing
// message shown, the line given back), and the program exits with status 0,
// or 2 after a store fault.
[[noreturn]] void leave_store();

// Logs a store fault (an error the sysop must mend) and makes the call's exit
// status 2; the call goes on.
void note_store_fault(std::string_view what);

// A store fault that ends the call: logged, noted as the reason of the end,
// then leave_store().
[[noreturn]] void leave_store_for(std::string_view what);

// Clears the screen and shows the message; then leaves in order as a store
// fault when the door has started, else exits with status 1.
[[noreturn]] void fatal_exit(std::string_view message);

// Hooks run by leave_store() before the door ends, so later parts of the store
// can release what they hold (category entries, open tables).
using LeaveHook = void (*)();
void on_leave_store(LeaveHook hook);
