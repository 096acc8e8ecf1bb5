// qmart from start to end: the door, the store's files, the title and the
// main menu.
#pragma once

// The program: exits with status 0 after a call, 1 when the door cannot start.
[[noreturn]] void run_store(int argc, char** argv);
