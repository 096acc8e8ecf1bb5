// Any bytes as a .DBF: opening, counting, reading every record and writing
// one back must stay inside the buffers.
#include <cstdint>
#include <string>

#include "tables/fuzz/fuzz_files.h"
#include "tables/tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string name = fuzz_name("T");
  fuzz_write_file(name + ".DBF", data, size);
  int t = table_open(name.c_str());
  if (t < 0) return 0;
  long count = table_count(t);
  std::string record(static_cast<size_t>(record_struct_size(t)), '\0');
  for (long r = 1; r <= count && r <= 2000; ++r) record_read(t, r, record.data());
  record_read(t, count + 1, record.data());
  for (int i = 0; i < table_field_count(t); ++i) {
    FieldDef f;
    table_field_info(t, i, &f);
    table_field_index(t, f.name);
  }
  if (count > 0 && record_read(t, 1, record.data()) >= 0) record_write(t, 1, record.data());
  if (record_append(t) > 0) record_write(t, table_count(t), record.data());
  table_close(t);
  return 0;
}
