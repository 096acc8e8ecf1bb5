// The caller's record in the customer file QMART.USE: 212 bytes, texts
// NUL-terminated in fixed slots.  The order carries it: the form and check
// entry fill it, the documents print it, and the customer file saves it.
//
//   offset size  field
//   0      2     record number (16-bit little-endian; 0 in the header)
//   2      26    caller name      28  26  name         54  26  reserved
//   80     31    street          111  31  city        142  26  state
//   168    12    zip             180  16  home phone  196  16  work phone
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr size_t kCustomerRecordSize = 212;

enum class CustomerField { caller_name, name, street, city, state, zip, home_phone, work_phone };

struct CustomerRecord {
  std::string bytes = std::string(kCustomerRecordSize, '\0');
  long position = 0;  // 1-based place in the file; 0 until found or added
};

// Longest text a field holds (its slot less the NUL).
size_t customer_field_limit(CustomerField field);
std::string customer_field(const CustomerRecord& record, CustomerField field);
// Stores text cut to the field's limit.
void set_customer_field(CustomerRecord& record, CustomerField field, std::string_view text);
