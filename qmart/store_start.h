// qmart from start to end: the door, the store's files, the title and the
// main menu.
#pragma once

// The program: exits with status 0 after a call, 1 when the door cannot
// start (said on standard error when that is the sysop's terminal), 2 after
// a call in which the store found its files missing or broken (call/leave.h).
// Each of these is logged.
[[noreturn]] void run_store(int argc, char** argv);
