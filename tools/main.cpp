// qmart-setup: the operator tool for the store's binary settings records.
#include <cstdio>

#include "tools/setup_commands.h"

int main(int argc, char** argv) { return run_setup_command(argc, argv, stdout, stderr); }
