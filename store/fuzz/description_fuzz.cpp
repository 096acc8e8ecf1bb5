// An item's memo as the description view lays it out: any bytes (the memo
// file is outside input) become at most ten rows of at most 79 characters.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/description.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  size_t split = size > 0 ? data[0] % 40 : 0;
  std::string_view nomencla = bytes.substr(0, split < size ? split : size);
  std::string text = description_text(bytes, nomencla);
  if (text.size() >= 2000 && text.find("Sorry no detailed") == std::string::npos) __builtin_trap();
  for (const std::string& row : description_rows(text, 10)) {
    if (row.size() > 79) __builtin_trap();
  }
  return 0;
}
