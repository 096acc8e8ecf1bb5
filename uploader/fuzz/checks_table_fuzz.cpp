// Arbitrary bytes as a checks table, against the uploader's reading of table
// images: the copy that was packed is the first part, the table as found
// afterwards the rest.  Removing or carrying over must never read or write
// outside a buffer, whatever the header claims.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/binary_file.h"
#include "uploader/upload_table.h"

namespace {

const std::string& work_directory() {
  static std::string dir;
  if (dir.empty()) {
    char name[] = "/tmp/checks-table-fuzz-XXXXXX";
    if (mkdtemp(name)) dir = name;
    mkdir((dir + "/archive").c_str(), 0755);
  }
  return dir;
}

void empty_directory(const std::string& dir) {
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* e = readdir(d))
      if (e->d_type == DT_REG) unlink((dir + "/" + e->d_name).c_str());
    closedir(d);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = work_directory();
  if (dir.empty() || size < 3) return 0;
  size_t split = (static_cast<size_t>(data[0]) << 8 | data[1]) % (size - 2);
  std::string bytes(reinterpret_cast<const char*>(data) + 3, size - 3);
  std::string packed = bytes.substr(0, split), now = bytes.substr(std::min(split, bytes.size()));
  // A third part, when the third byte asks for one, is the next batch's
  // table as an earlier, interrupted filing (or a store node) left it.
  std::string next;
  if (data[2] & 1) {
    size_t at = now.size() / 2;
    next = now.substr(at);
    now.resize(at);
  }

  table_image_records(packed);
  table_image_records(now);
  std::string table = dir + "/A5012345.DBF";
  if (!write_binary_file(table, now)) return 0;
  if (!next.empty() && !write_binary_file(dir + "/A5112345.DBF", next)) return 0;
  std::string carried, error;
  retire_table(table, packed, dir + "/archive/", "12345", carried, error);
  empty_directory(dir);
  return 0;
}
