// QMART.STD: 24 bytes, four slots of 6 bytes, each a NUL-terminated decimal
// text of at most 5 characters: the fixed handling charge for cash on
// delivery, money order, credit card and check, in that order.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "rules/rule_files.h"

inline constexpr size_t kHandlingRecordSize = 24;

// The charges in a record.  A short record gives what it has (missing slots
// read 0); a slot without a NUL is read over its whole 6 bytes.
HandlingCharges handling_from_record(std::string_view record);

// The 24 bytes holding `charges`.  False, with a reason, when a charge is not
// a finite number that fits in 5 characters.
bool handling_record(const HandlingCharges& charges, std::string& record, std::string& error);

// The record of a new QMART.STD: "0.00" in every slot.
std::string default_handling_record();

enum class HandlingFileRead {
  read,         // the file was there
  created,      // it was missing and has been made with zero charges
  unavailable,  // it could neither be read nor made: the charges are zero
};

// Reads QMART.STD (a DOS name), creating it with zero charges when it does
// not exist.  Never prints; on `unavailable` the store shows
// kHandlingFileMessage on the local console.
HandlingFileRead read_handling_file(std::string_view dos_name, HandlingCharges& charges);

// Writes `charges` as a new QMART.STD, replacing the old one atomically.
bool write_handling_file(std::string_view dos_name, const HandlingCharges& charges, std::string& error);
