// Any bytes as a .DBT beside a sound table: memo reads at the blocks the
// input names, and a memo appended after them, must stay inside the buffers.
#include <cstdint>
#include <cstring>
#include <string>

#include "tables/fuzz/fuzz_files.h"
#include "tables/tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string name = [] {
    std::string n = fuzz_name("M");
    FieldDef fields[] = {{"NAME", 'C', 8, 0}, {"TEXT", 'M', 10, 0}};
    table_create(n.c_str(), 2, fields);
    return n;
  }();
  fuzz_write_file(name + ".DBT", data, size);
  int t = table_open(name.c_str());
  if (t < 0) return 0;
  static char memo[kMemoBufferSize];
  char small[16];
  for (size_t i = 0; i + 2 <= size && i < 16; i += 2) {
    long block = data[i] | data[i + 1] << 8;
    memo_read(t, block, memo, sizeof memo);
    memo_read(t, block, small, sizeof small);
  }
  int32_t block = 0;
  if (memo_write(t, &block, "appended memo") == 0) memo_read(t, block, memo, sizeof memo);
  table_close(t);
  return 0;
}
