// QMART.WGT: five scrambled text lines, line k for the shipping method in
// configured position k.  Unscrambled, a line holds fixed columns:
//   1-5   base charge             6-10  pounds included in it
//   11-15 charge per ounce above  16    "Y": a flat charge
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "rules/rule_files.h"

// The table in a file's text (already read in DOS text mode: LF line ends).
// Missing lines and unreadable columns read as 0; lines of any length are
// taken whole, so an overlong line never shifts the lines after it.
ShippingTable weight_table_from_text(std::string_view text);

// The table in QMART.WGT (a DOS name); empty when the file cannot be read.
std::optional<ShippingTable> read_weight_file(std::string_view dos_name);

// The file's text (LF line ends, before DOS text mode writes them as CR LF).
// False, with a reason, when a value does not fit its column.
bool weight_file_text(const ShippingTable& table, std::string& text, std::string& error);

// Writes the table as QMART.WGT, replacing the old file atomically.
bool write_weight_file(std::string_view dos_name, const ShippingTable& table, std::string& error);
