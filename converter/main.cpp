// 2qmart: turns a distributor's dBASE price list into the store's catalog.
#include "converter/conversion.h"

int main(int argc, char** argv) {
  return run_converter(argc - 1, argv + 1);
}
