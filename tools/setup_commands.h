// The commands of qmart-setup, the operator tool that writes the store's
// binary settings records from readable text and dumps them back.
#pragma once

#include <cstdio>

// Runs one command line (argv[0] is the program).  Output goes to `out`,
// errors and warnings to `err`.  Returns the exit status: 0 done, 1 refused
// or failed, 2 a command line that makes no sense.
int run_setup_command(int argc, const char* const* argv, FILE* out, FILE* err);
