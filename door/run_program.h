// Running another program for the caller (the transfer programs of the
// downloads, the sysop's shell): the program gets the caller's line as its
// standard input and output, the door's watches rest while it runs, and the
// door takes the line back afterwards.
#pragma once

#include <cstdint>

// Runs `path` (searched on PATH when it has no '/') with the single argument
// `arg` (none when null) and waits for it.  Returns its exit status, or -1 when
// it could not be started.
int16_t door_run_program(const char* path, const char* arg);
