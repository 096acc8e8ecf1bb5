// The customer file QMART.USE: one 212-byte record per caller who has ever
// used the store (laid out as order/customer_record.h shows), keyed by the
// caller's name from the drop file.  Record 1 is a header; callers follow
// from record 2 on.  Several nodes share the file.
//
// Adding a caller and saving a record are both done under byte-range locks,
// so two nodes never write the same slot and a reader never sees half a
// record.  The store's operations for the current caller, which end the call
// when the file cannot be opened, are in customer_file_calls.cpp; the rest
// uses nothing of the door.
#pragma once

#include <string_view>

#include "ordering/order/customer_record.h"

inline constexpr std::string_view kCustomerFile = "QMART.USE";
// What the header record carries in its caller-name slot.
inline constexpr std::string_view kCustomerFileMarker = "QUILLMART CUSTOMERS";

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

enum class CustomerSave { saved, not_there, failed };

// Writes the record back at its position only when that slot still holds
// the same caller (an order finished after a crash must not overwrite the
// slot of someone else).  `not_there`: the slot is past the end of the file
// or holds another caller.
CustomerSave save_customer_record_of_caller(std::string_view dos_name, const CustomerRecord& record);

// The store's operations on QMART.USE for the current caller (door_user_name);
// a file that cannot be opened ends the call with the store's message.
void ensure_customer_file();
void find_customer(CustomerRecord& record);
void save_customer_record(const CustomerRecord& record);
