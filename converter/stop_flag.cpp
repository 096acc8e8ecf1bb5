/*
 * A signal number that handlers write and the program polls.
 */
#include "converter/stop_flag.h"

namespace {

volatile sig_atomic_t stop_signal = 0;

}  // namespace

int stop_requested() { return stop_signal; }

void note_stop_signal(int signal_number) { stop_signal = signal_number; }
