/*
 * Holds a fixed table of three rule kinds. Each kind pairs a name and a file name with a writer,
 * which parses a text form and writes the binary file, and a dumper, which reads the file and
 * turns it back into text. find_rule_kind looks kinds up by name or file name, comparing without
 * regard to case.
 */
#include "tools/rule_kinds.h"

#include <array>
#include <optional>

#include "platform/binary_file.h"
#include "platform/dos_path.h"
#include "rules/breaks.h"
#include "rules/handling.h"
#include "rules/text_form.h"
#include "rules/weight.h"

namespace {

// With &&, the file is written only after the text parses, and error is set by whichever step
// fails.
bool write_handling(std::string_view form, const std::string& file, std::string& error) {
  HandlingCharges charges;
  return parse_handling_text(form, charges, error) && write_handling_file(file, charges, error);
}

bool dump_handling(const std::string& file, std::string& form, std::string& error) {
  std::optional<std::string> record = read_binary_file(file);
  if (!record) {
    error = "cannot read " + file;
    return false;
  }
  // A wrong size does not stop the dump: error is set, the record is still converted as far as it
  // goes, and true is returned, so the caller gets both the text and the note.
  if (record->size() != kHandlingRecordSize)
    error = file + " is " + std::to_string(record->size()) + " bytes, not 24: read as far as it goes";
  form = handling_text(handling_from_record(*record));
  return true;
}

bool write_weight(std::string_view form, const std::string& file, std::string& error) {
  ShippingTable table;
  return parse_weight_text(form, table, error) && write_weight_file(file, table, error);
}

bool dump_weight(const std::string& file, std::string& form, std::string& error) {
  std::optional<ShippingTable> table = read_weight_file(file);
  if (!table) {
    error = "cannot read " + file;
    return false;
  }
  form = weight_text(*table);
  return true;
}

bool write_breaks(std::string_view form, const std::string& file, std::string& error) {
  PriceBreakTable table;
  return parse_price_break_text(form, table, error) && write_price_break_file(file, table, error);
}

bool dump_breaks(const std::string& file, std::string& form, std::string& error) {
  std::optional<PriceBreakTable> table = read_price_break_file(file);
  if (!table) {
    error = "cannot read " + file;
    return false;
  }
  form = price_break_text(*table);
  return true;
}

// Folds only A to Z, as the same comparison in record_kinds.cpp does.
bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Kinds come in this order from rule_kinds; the last text of each describes the rows and the
// stored layout.
const std::array<RuleKind, 3> kKinds{{
    {"handling", "QMART.STD", "fixed handling charge per payment method", write_handling, dump_handling,
     "four rows \"<method> <charge>\": cod, money_order, credit_card, check; 0 = use the handling rate;\n"
     "stored as four 6-byte slots of NUL-terminated text (at most 5 characters each)\n"},
    {"weight", "QMART.WGT", "shipping charge by weight for shipping methods 1-5 (scrambled)", write_weight, dump_weight,
     "rows \"<method 1-5> <base> <included pounds> <charge per ounce> <flat Y/N>\";\n"
     "stored as five scrambled lines of 5-character columns and a flat flag\n"},
    {"breaks", "QMART.PNT", "volume price breaks 1-10 (scrambled)", write_breaks, dump_breaks,
     "rows \"<break 1-10> <cost-total threshold> <markup fraction>\";\n"
     "stored as two scrambled lines of five 5-character threshold/markup pairs\n"},
}};

}  // namespace

// Returns a view of a static array, so the spans and the pointers from find_rule_kind remain valid
// for the whole run.
std::span<const RuleKind> rule_kinds() { return kKinds; }

// Returns the first kind whose name or file name matches, or null when none does.
const RuleKind* find_rule_kind(std::string_view name) {
  for (const RuleKind& kind : kKinds) {
    if (same_letters(name, kind.name) || same_letters(name, kind.file_name)) return &kind;
  }
  return nullptr;
}
