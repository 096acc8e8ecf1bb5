// What QMART.CNF and CK.DAT have in common: one fixed-size binary record of
// NUL-terminated texts in fixed slots, described by a table of fields.  The
// readers of both records, and the operator tool that writes them from
// readable text, work from these tables.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

// How reading a settings record went.  Whatever the outcome, the record the
// reader hands back has its full size: the bytes that were there, NULs after.
enum class SettingsRead {
  ok,          // the whole record was there
  missing,     // the file could not be opened (or is not a plain file)
  short_file,  // shorter than a record: what was there was read
  long_file,   // longer than a record: the bytes past it were ignored
};

enum class SlotKind {
  reserved,  // kept free; written as NULs, read by nobody
  text,      // any text of at most size - 1 characters
  number,    // decimal text read as a double ("0.05" is five per cent)
  yes_no,    // one letter: on when "Y" or "y" (or exactly "Y" where asked)
  letter,    // one letter with a meaning of its own (CK.DAT's type switch)
};

struct SlotField {
  std::string_view name;  // the field's name, as the text form spells it
  size_t offset;
  size_t size;            // slot size in bytes, terminating NUL included
  SlotKind kind;
  size_t significant;     // characters the programs use (size - 1 for most)
  std::string_view help;  // one line for the operator: what the field does
};

// Reads the first `record_size` bytes of a file.  `record` always comes back
// `record_size` bytes long (NULs where the file had nothing).  Never prints.
SettingsRead read_settings_record(std::string_view dos_name, size_t record_size, std::string& record);

// The text in a field's slot, untrimmed (up to its NUL, or the whole slot).
std::string field_text(std::string_view record, const SlotField& field);

// The field of that name, or nullptr.
const SlotField* find_field(std::span<const SlotField> fields, std::string_view name);

// The trim of the stored texts: bytes 1 to 32 removed from the start, white
// space from the end.
std::string settings_trim(std::string_view text);

// White space removed from the end only.
std::string settings_trim_end(std::string_view text);

// A switch is on when its first character is "Y" or "y".
bool switch_on(std::string_view text);

// Appends a backslash when the text does not end in one (an empty text
// becomes a lone backslash), as directory fields are used.
std::string with_trailing_backslash(std::string_view dir);
