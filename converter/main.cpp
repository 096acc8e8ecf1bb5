// 2qmart: turns a distributor's dBASE price list into the store's catalog.
#include "converter/conversion.h"
#include "converter/help_text.h"
#include "platform/program_info.h"

int main(int argc, char** argv) {
  answer_help_or_version(argc, argv, "2qmart", converter_help_text());
  return run_converter(argc - 1, argv + 1);
}
