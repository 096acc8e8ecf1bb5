// Ctrl-C, a hang-up or a kill while 2qmart runs.  The first such signal is
// only noted: the conversion stops at the next record, closes the catalog
// files so that they stay readable, shows the cursor again and then ends by
// that signal.  A second one ends the program at once (after showing the
// cursor).  A closed output pipe is not a reason to stop converting.
#pragma once

#include "converter/stop_flag.h"  // stop_requested()

void install_stop_signals();

// Waits until `fd` has input (or its end) to read.  A stop signal that
// arrives before or during the wait ends the program (end_by_stop_signal()).
// False when the descriptor cannot be waited on.
bool wait_for_input(int fd);

// Shows the cursor and ends the program by the signal that asked for it.
[[noreturn]] void end_by_stop_signal();
