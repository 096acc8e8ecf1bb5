// qmart-setup: the operator tool for the store's binary settings records.
#include <cstdio>

#include "tools/setup_commands.h"

int main(int argc, char** argv) {
  int status = run_setup_command(argc, argv, stdout, stderr);
  // Output that could not be written (a full disk, a closed pipe) is a
  // failure a script must see.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) return status == 0 ? 1 : status;
  return status;
}
