// Reads every record of a table once through the table library and prints the
// seconds it took: the floor a catalog search is measured against.
//   table_scan <directory> <table name>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "tables/tables.h"

int main(int argc, char** argv) {
  if (argc != 3 || ::chdir(argv[1]) != 0) {
    std::fprintf(stderr, "usage: table_scan <directory> <table>\n");
    return 2;
  }
  auto start = std::chrono::steady_clock::now();
  int table = table_open(argv[2]);
  if (table < 0) return 1;
  std::vector<char> record(static_cast<size_t>(record_struct_size(table)));
  long count = table_count(table);
  long live = 0;
  for (long n = 1; n <= count; ++n) {
    if (record_read(table, n, record.data()) == 0) ++live;
  }
  table_close(table);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.6f %ld\n", seconds, live);
  return 0;
}
