// The customer file QMART.USE: one 212-byte record per caller who has ever
// used the store, keyed by the caller's name from the drop file.  Record 1 is
// a header; callers follow from record 2 on.  Several nodes share the file.
//
//   offset size  field
//   0      2     record number (16-bit little-endian; 0 in the header)
//   2      26    caller name      28  26  name         54  26  reserved
//   80     31    street          111  31  city        142  26  state
//   168    12    zip             180  16  home phone  196  16  work phone
//
// Texts are NUL-terminated in their slots.  Adding a caller and saving a
// record are both done under byte-range locks, so two nodes never write the
// same slot and a reader never sees half a record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr size_t kCustomerRecordSize = 212;
inline constexpr std::string_view kCustomerFile = "QMART.USE";
// What the header record carries in its caller-name slot.
inline constexpr std::string_view kCustomerFileMarker = "QUILLMART CUSTOMERS";

enum class CustomerField { caller_name, name, street, city, state, zip, home_phone, work_phone };

struct CustomerRecord {
  std::string bytes = std::string(kCustomerRecordSize, '\0');
  long position = 0;  // 1-based place in the file; 0 until found or added
};

// The current caller's record.
extern CustomerRecord customer;

// Longest text a field holds (its slot less the NUL).
size_t customer_field_limit(CustomerField field);
std::string customer_field(const CustomerRecord& record, CustomerField field);
// Stores text cut to the field's limit.
void set_customer_field(CustomerRecord& record, CustomerField field, std::string_view text);

// Creates the file with its header when it does not exist.  False only when
// it had to be made and could not be.
bool ensure_customer_file_at(std::string_view dos_name);

enum class CustomerLookup { found, added, cannot_open, cannot_add };

// Finds the first record from the second on whose caller name begins with
// `user_name` (exact case), or appends a new one at the end.  A file that
// ends in part of a record (cut short, or written by something else) keeps
// its whole records; the new one goes in the next whole slot.
CustomerLookup find_customer_in(std::string_view dos_name, std::string_view user_name, CustomerRecord& record);

// Writes the record back at its position, holding a lock on its 212 bytes.
bool save_customer_record_in(std::string_view dos_name, const CustomerRecord& record);

// The store's operations on QMART.USE for the current caller (door_user_name);
// a file that cannot be opened ends the call with the store's message.
void ensure_customer_file();
void find_customer();
void save_customer_record();
