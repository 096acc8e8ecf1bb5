// The note that a stop signal came.  The signal handlers (stop_signals.h)
// set it; the conversion loop and the screen read it to stop at the next
// record or to drop output still waiting.  Kept apart from the handlers so
// that the screen, which the handlers call to show the cursor again, does not
// need them.
#pragma once

#include <csignal>

// The signal that asked the program to stop, or 0.
int stop_requested();

// Notes `signal_number` as the reason to stop; safe inside a signal handler.
void note_stop_signal(int signal_number);
