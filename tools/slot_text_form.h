// The readable text form of a slot record: one "name = value" line per field,
// blank lines and "#" comment lines, and a comment after a value when its "#"
// stands alone between blanks ("accept_visa = Y  # take Visa").  Every field must be named once; unknown names,
// values longer than their slot and numbers that are not numbers are refused.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/record_kind.h"

struct TextFormResult {
  std::string record;                 // the record's bytes, when there are no errors
  std::vector<std::string> errors;    // "file:line: field: what is wrong"
  std::vector<std::string> warnings;  // same form; the record is still written
};

// Builds a record from its text form.  `file_label` names the text in messages.
TextFormResult record_from_text_form(const RecordKind& kind, std::string_view text, std::string_view file_label);

// The text form of a record, with each field's meaning as a comment above it.
// Secret fields that hold something are shown only when `show_secrets`.
std::string text_form_of_record(const RecordKind& kind, std::string_view record, bool show_secrets);

// True when the text is a number as the programs read rates: an optional sign,
// digits with an optional point, an optional exponent.
bool is_decimal_number(std::string_view text);
