// Any bytes as a settings text for each record kind: refused or turned into a
// record of the right size, whose dump reads back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tools/record_kind.h"
#include "tools/slot_text_form.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const RecordKind* kind : record_kinds()) {
    TextFormResult result = record_from_text_form(*kind, text, "fuzz.txt");
    if (!result.errors.empty()) continue;
    if (result.record.size() != kind->record_size) std::abort();
    TextFormResult again = record_from_text_form(*kind, text_form_of_record(*kind, result.record, true), "dump");
    if (!again.errors.empty() || again.record != result.record) std::abort();
  }
  return 0;
}
