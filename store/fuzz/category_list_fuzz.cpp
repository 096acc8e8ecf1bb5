// QMART.CAT as the store reads it: any bytes, decoded as DOS text, split into
// category slots.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/text_file.h"
#include "store/category_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string raw(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines = parse_category_list(dos_text_decode(raw));
  if (lines.size() > kMaxCategories) __builtin_trap();
  for (const std::string& line : lines) {
    if (line.size() > kCategoryNameMax + 1) __builtin_trap();
    if (line.find('\n') != std::string::npos && line.back() != '\n') __builtin_trap();
  }
  return 0;
}
