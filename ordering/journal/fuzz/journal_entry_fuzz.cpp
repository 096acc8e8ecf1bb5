// Arbitrary bytes read as an order journal entry (a damaged or crafted
// ORDER<n>.JNL in the store directory).  An entry that reads must write
// back to text that reads as the same entry, marks apart.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "ordering/journal/order_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  OrderEntry entry;
  std::string problem;
  if (!read_entry(bytes, entry, problem)) {
    if (problem.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  std::string text = entry_text(entry);
  OrderEntry again;
  if (!read_entry(text, again, problem)) std::abort();
  if (entry_text(again) != text) std::abort();
  if (std::memcmp(&entry.check, &again.check, sizeof entry.check) != 0) std::abort();
  return 0;
}
