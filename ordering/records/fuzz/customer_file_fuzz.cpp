// Arbitrary bytes as QMART.USE: the lookup and the save must never change a
// whole record other than the caller's own slot.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ordering/records/customer_file.h"
#include "platform/binary_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string name = "JOHN Q PUBLIC";
  if (!bytes.empty() && bytes[0] < 26) name = std::string(bytes.substr(1, static_cast<size_t>(bytes[0]) % 26));
  static const std::string path = "/tmp/qm-customer-fuzz-" + std::to_string(getpid()) + ".use";
  if (!write_binary_file(path, bytes)) return 0;

  CustomerRecord record;
  CustomerLookup result = find_customer_in(path, name, record);
  if (result == CustomerLookup::found || result == CustomerLookup::added) {
    if (record.position < 2 || record.bytes.size() != kCustomerRecordSize) std::abort();
    set_customer_field(record, CustomerField::street, std::string(40, 'S'));
    if (!save_customer_record_in(path, record)) std::abort();
    std::string after = read_binary_file(path).value_or("");
    size_t slot = static_cast<size_t>(record.position - 1) * kCustomerRecordSize;
    size_t whole = bytes.size() / kCustomerRecordSize * kCustomerRecordSize;
    // Every whole record before the caller's slot is as it was (an empty
    // file gains its header).
    if (whole > 0 && after.compare(0, std::min(slot, whole), bytes.substr(0, std::min(slot, whole))) != 0) std::abort();
    if (after.compare(slot, kCustomerRecordSize, record.bytes) != 0) std::abort();
  }
  unlink(path.c_str());
  return 0;
}
