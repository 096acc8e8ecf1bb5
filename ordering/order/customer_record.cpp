/*
 * Reads and writes the customer record's text fields by mapping each field to its offset and slot
 * size in the 212-byte layout, then handing the bytes to the slot helpers of
 * platform/binary_file.h; a field's limit is its slot less one, e.g. zip's 12 bytes hold 11
 * characters.
 */
#include "ordering/order/customer_record.h"

#include "platform/binary_file.h"

namespace {

struct Slot {
  size_t offset, size;
};

Slot slot_of(CustomerField field) {
  switch (field) {
    case CustomerField::caller_name: return {2, 26};
    case CustomerField::name: return {28, 26};
    case CustomerField::street: return {80, 31};
    case CustomerField::city: return {111, 31};
    case CustomerField::state: return {142, 26};
    case CustomerField::zip: return {168, 12};
    case CustomerField::home_phone: return {180, 16};
    case CustomerField::work_phone: return {196, 16};
  }
  return {2, 26};
}

}  // namespace

size_t customer_field_limit(CustomerField field) { return slot_of(field).size - 1; }

std::string customer_field(const CustomerRecord& record, CustomerField field) {
  Slot slot = slot_of(field);
  return slot_text(record.bytes, slot.offset, slot.size);
}

void set_customer_field(CustomerRecord& record, CustomerField field, std::string_view text) {
  Slot slot = slot_of(field);
  put_slot_text(record.bytes, slot.offset, slot.size, text);
}
