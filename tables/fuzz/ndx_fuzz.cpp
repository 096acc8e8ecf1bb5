// Any bytes as a .NDX: walking both ways, seeking and changing keys must stay
// inside the buffers and end, whatever the pages point to.
#include <cstdint>
#include <string>

#include "tables/fuzz/fuzz_files.h"
#include "tables/tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string name = fuzz_name("X");
  fuzz_write_file(name + ".NDX", data, size);
  int x = index_open(name.c_str());
  if (x < 0) return 0;
  char key[kIndexKeyBufferSize];
  long steps = 0;
  for (long r = index_top(x, key); r > 0 && steps < 5000; r = index_next(x, key)) ++steps;
  for (long r = index_seek(x, "M", key); r > 0 && steps < 10000; r = index_prev(x, key)) ++steps;
  index_seek_number(x, 12.5, key);
  index_add_key(x, "NEW KEY", 77);
  index_add_number(x, 3.0, 78);
  index_replace_key(x, "M", "N", 1);
  index_replace_key(x, "NEW KEY", "OLD KEY", 77);
  for (long r = index_top(x, key); r > 0 && steps < 15000; r = index_next(x, key)) ++steps;
  index_close(x);
  return 0;
}
