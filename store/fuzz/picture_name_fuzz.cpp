// A catalog's GIFNAME (outside bytes: the catalog is edited by other tools)
// turned into the picture's file: whatever the bytes, an accepted name stays
// below PIC\.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/picture_file.h"

namespace {

bool leaves_pic(std::string_view rest) {
  if (rest.empty()) return true;
  size_t start = 0;
  for (size_t i = 0; i <= rest.size(); ++i) {
    if (i < rest.size() && rest[i] != '\\' && rest[i] != '/') continue;
    std::string_view part = rest.substr(start, i - start);
    if (part.empty() || part == "." || part == "..") return true;
    start = i + 1;
  }
  return rest.find(':') != std::string_view::npos || rest.find('\0') != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view name(reinterpret_cast<const char*>(data), size);
  std::optional<std::string> file = picture_file(name);
  if (!file) return 0;
  if (file->compare(0, 4, "PIC\\") != 0 || file->substr(4) != name) __builtin_trap();
  if (leaves_pic(std::string_view(*file).substr(4))) __builtin_trap();
  return 0;
}
