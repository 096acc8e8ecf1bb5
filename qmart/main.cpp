// qmart: the store door, started by the BBS for one caller.
//   qmart <drop file> [PORT:kind:n] [PORT:kind:n]
#include "qmart/store_start.h"

int main(int argc, char** argv) { run_store(argc, argv); }
