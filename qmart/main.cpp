// qmart: the store door, started by the BBS for one caller.
//   qmart <drop file> [PORT:kind:n] [PORT:kind:n]
#include "platform/program_info.h"
#include "qmart/help_text.h"
#include "qmart/store_start.h"

int main(int argc, char** argv) {
  answer_help_or_version(argc, argv, "qmart", qmart_help_text());
  run_store(argc, argv);
}
