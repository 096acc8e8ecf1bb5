// Any bytes as a checks table that is already there (damaged, cut short, of
// another layout): a check is either appended to a table that reads back
// whole, or refused with the file left exactly as it was.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ordering/order/check_record.h"
#include "ordering/records/checks_table.h"

namespace {

// mkdtemp rewrites the X's of this array in place, so after the first call it holds the real
// directory name that both remove_scratch and scratch_directory use.
char scratch[] = "/tmp/check-table-fuzz-XXXXXX";

void remove_scratch() {
  ::unlink((std::string(scratch) + "/A5012345.DBF").c_str());
  ::rmdir(scratch);
}

std::string scratch_directory() {
  // The static initializer runs once per process, so every fuzz input reuses one directory and the
  // cleanup is registered only once.
  static bool made = [] {
    if (!::mkdtemp(scratch)) std::abort();
    std::atexit(remove_scratch);
    return true;
  }();
  (void)made;
  return scratch;
}

std::string read_file(const std::string& path) {
  std::string bytes;
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return bytes;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(n));
  ::close(fd);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = scratch_directory() + "/A5012345.DBF";
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return 0;
  // A short write would make the later byte-for-byte comparison meaningless, so the run stops here
  // instead.
  if (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
  ::close(fd);

  CheckRecord record;
  clear_check_record(record);
  set_field(record.mer_id, "12345");
  set_field(record.ck_number, "777");
  set_field(record.ck_aba, "011000015");
  record.ck_amnt = 12.5;
  long number = 0;
  std::string name = scratch_directory() + "/A5012345";
  // The lambda gives append_check the table's name without ".DBF"; the file written above is that
  // name plus ".DBF".
  CheckAppend result = append_check([&] { return name; }, record, &number);

  // On any refusal the file must still hold exactly the input bytes, down to its length.
  if (result != CheckAppend::appended) {
    if (read_file(path) != std::string(reinterpret_cast<const char*>(data), size)) std::abort();
    return 0;
  }
  int table = table_open(name.c_str());
  if (table < 0 || table_count(table) != number) std::abort();
  CheckRecord back;
  if (record_read(table, number, &back) != 0) std::abort();
  double trans_id = back.trans_id;
  // On success the appended record must read back with TRANS_ID equal to its record number and the
  // check number it was given.
  if (trans_id != static_cast<double>(number) || std::strncmp(back.ck_number, "777", 3) != 0) std::abort();
  table_close(table);
  return 0;
}
