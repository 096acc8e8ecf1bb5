// QMART.PNT: two scrambled text lines of five price breaks each.
// Unscrambled, each break is a pair of 5-character columns, threshold first:
// line 1 columns 1-5 threshold 1, 6-10 markup 1, ... 46-50 markup 5; line 2
// holds breaks 6 to 10 the same way.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "rules/rule_files.h"

// The table in a file's text (already read in DOS text mode).  Missing lines
// and unreadable columns read as 0.
PriceBreakTable price_breaks_from_text(std::string_view text);

// The table in QMART.PNT (a DOS name); empty when the file cannot be read.
std::optional<PriceBreakTable> read_price_break_file(std::string_view dos_name);

// The file's text (LF line ends).  False, with a reason, when a value does
// not fit its column.
bool price_break_file_text(const PriceBreakTable& table, std::string& text, std::string& error);

// Writes the table as QMART.PNT, replacing the old file atomically.
bool write_price_break_file(std::string_view dos_name, const PriceBreakTable& table, std::string& error);
