/*
 * Converts settings records to and from their readable text form. record_from_text_form splits the
 * text into lines and matches each name to a slot field of the RecordKind. It decodes the value
 * with decode_text_value, checks it with refusal and the kind's advise hook, and stores it with
 * put_slot_text in a record that starts all NUL. text_form_of_record walks the same fields and
 * writes each one as an aligned, commented line. Errors are collected instead of stopping at the
 * first, and the record is returned only when there are none.
 */
#include "tools/slot_text_form.h"

#include <cstdlib>
#include <map>

#include "platform/binary_file.h"
#include "rules/numbers.h"
#include "tools/text_value.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view strip_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// The value part of a line without its comment, which starts at a "#" that
// stands alone: a blank (or the start) before it and a blank (or the end)
// after it.  "Order #2" keeps its "#".
std::string_view without_comment(std::string_view value) {
  // "UPS #2 Ground" keeps its '#' because '2' follows it, while "&F&C1&D2  # factory settings" is
  // cut at the '#' that stands between blanks. An escaped \x23 is not decoded yet at this point,
  // so it is never taken for a comment.
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '#' && (i == 0 || is_blank(value[i - 1])) && (i + 1 == value.size() || is_blank(value[i + 1]))) {
      return value.substr(0, i);
    }
  }
  return value;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Names match without regard to ASCII case: the name is folded to lower case before lookup, so
// BOARD_NAME finds board_name.
const SlotField* field_by_name(const RecordKind& kind, std::string_view name) {
  std::string folded;
  for (char c : name) folded += lower(c);
  return find_field(kind.fields, folded);
}

// Rates are fractions of an amount.  No rate is meant beyond a million either
// way (100,000,000 per cent), and far beyond that a value no longer converts
// to an amount or a per cent.  Odd rates within the bounds are written, with
// a warning (advise_config()).
constexpr double kLowestRate = -1e6;
constexpr double kHighestRate = 1e6;

bool rate_in_range(std::string_view value) {
  // The copy gives strtod a NUL-terminated string. On overflow strtod returns HUGE_VAL, so
  // "1e99999" passes is_decimal_number but lands outside the bounds and is refused.
  double rate = std::strtod(std::string(value).c_str(), nullptr);
  return rate >= kLowestRate && rate <= kHighestRate;
}

bool is_yes_no(std::string_view v) { return v.empty() || v == "Y" || v == "y" || v == "N" || v == "n"; }

// What is wrong with a value for its field, or empty when it fits.
std::string refusal(const SlotField& field, std::string_view value) {
  // One byte of each slot is not available to the value: a slot of 81 bytes holds at most 80
  // characters. Length is counted on the decoded bytes and is checked first, so "yes" for a switch
  // is reported as too long rather than as not Y or N.
  size_t limit = field.size - 1;
  if (value.size() > limit) {
    return "too long: " + std::to_string(value.size()) + " characters, the field holds at most " +
           std::to_string(limit);
  }
  // An empty value skips the number checks, and is_yes_no accepts empty too, so any field can be
  // left empty.
  if (field.kind == SlotKind::number && !value.empty() && !is_decimal_number(value)) {
    return "not a number: \"" + encode_text_value(value) + "\" (write a decimal fraction such as 0.05)";
  }
  if (field.kind == SlotKind::number && !value.empty() && !rate_in_range(value)) {
    return "out of range: " + std::string(value) +
           " (a rate is a fraction such as 0.05, between -1000000 and 1000000)";
  }
  if (field.kind == SlotKind::yes_no && !is_yes_no(value)) {
    return "a switch is Y or N, not \"" + encode_text_value(value) + "\"";
  }
  return {};
}

// What a field takes, for the comment above it in a dump.
std::string limit_note(const SlotField& field) {
  std::string fit = std::to_string(field.size - 1);
  switch (field.kind) {
    case SlotKind::yes_no: return "Y or N";
    case SlotKind::number: return "a number, up to " + fit + " characters";
    case SlotKind::letter: return "one letter";
    default: break;
  }
  // significant below the room means only a prefix of the value is used; the note then names both
  // counts, matching the warning record_from_text_form gives.
  if (field.significant < field.size - 1) {
    return std::to_string(field.significant) + " characters are used, " + fit + " fit";
  }
  // A slot of two bytes holds one character.
  return field.size == 2 ? "one character" : "up to " + fit + " characters";
}

}  // namespace

bool is_decimal_number(std::string_view text) {
  // decimal_number_length must cover the whole text, so a number followed by anything else, as in
  // "1,5", fails; empty text is never a number.
  return !text.empty() && decimal_number_length(text) == text.size();
}

TextFormResult record_from_text_form(const RecordKind& kind, std::string_view text, std::string_view file_label) {
  TextFormResult result;
  // The record starts all NUL, so reserved slots, which no line can name, stay NUL.
  std::string record(kind.record_size, '\0');
  // Keys are views of the kind's field names, not of the text, so the case a line used does not
  // matter for duplicate detection.
  std::map<std::string_view, int> given;  // field name -> line
  auto where = [&](int line, std::string_view field) {
    std::string place = std::string(file_label) + ":" + std::to_string(line) + ": ";
    if (!field.empty()) place += std::string(field) + ": ";
    return place;
  };

  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte-order mark some editors write
  int line_number = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline is still read, and text that ends in a newline adds no extra
    // empty line.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = strip_blanks(line);
    // Only lines whose first non-blank character is '#' are whole-line comments; blank and empty
    // lines are skipped too.
    if (line.empty() || line.front() == '#') continue;

    // The line is split at the first '=', so the value itself may contain '='.
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      result.errors.push_back(where(line_number, {}) + "expected \"name = value\"");
      continue;
    }
    std::string_view name = strip_blanks(line.substr(0, equals));
    const SlotField* field = field_by_name(kind, name);
    if (field == nullptr) {
      result.errors.push_back(where(line_number, {}) + "unknown field \"" + encode_text_value(name) + "\" in " +
                              std::string(kind.file_name));
      continue;
    }
    // Duplicates are found by field after the case-folded lookup, so board_name and BOARD_NAME on
    // two lines count as twice; the later line is refused and names the first line's number.
    auto [previous, first_time] = given.emplace(field->name, line_number);
    if (!first_time) {
      result.errors.push_back(where(line_number, field->name) + "given twice (first on line " +
                              std::to_string(previous->second) + ")");
      continue;
    }

    std::string value;
    std::string error;
    // The comment is removed before blanks are stripped and escapes decoded, so an escaped \x23 or
    // an edge \x20 survives both steps.
    if (!decode_text_value(strip_blanks(without_comment(line.substr(equals + 1))), value, error)) {
      result.errors.push_back(where(line_number, field->name) + error);
      continue;
    }
    std::string wrong = refusal(*field, value);
    if (!wrong.empty()) {
      result.errors.push_back(where(line_number, field->name) + wrong);
      continue;
    }
    // A value longer than significant but within the slot is stored whole; it only gets a warning.
    if (value.size() > field->significant) {
      result.warnings.push_back(where(line_number, field->name) + "only the first " +
                                std::to_string(field->significant) + " characters are used");
    }
    if (kind.advise != nullptr) {
      std::vector<std::string> advice;
      kind.advise(*field, value, advice);
      for (const std::string& a : advice) result.warnings.push_back(where(line_number, field->name) + a);
    }
    put_slot_text(record, field->offset, field->size, value);
  }

  // Reserved fields need not be named. A missing error has no line number, since no line names the
  // field.
  for (const SlotField& field : kind.fields) {
    if (field.kind != SlotKind::reserved && !given.contains(field.name)) {
      result.errors.push_back(std::string(file_label) + ": " + std::string(field.name) +
                              ": missing (every field must be given; write \"" + std::string(field.name) +
                              " =\" for an empty one)");
    }
  }
  if (result.errors.empty()) result.record = std::move(record);
  return result;
}

std::string text_form_of_record(const RecordKind& kind, std::string_view record, bool show_secrets) {
  size_t width = 0;
  // The width includes reserved names, which are never printed, so every "=" lines up at the same
  // column.
  for (const SlotField& field : kind.fields) width = std::max(width, field.name.size());

  std::string text;
  for (const SlotField& field : kind.fields) {
    if (field.kind == SlotKind::reserved) continue;
    std::string value = encode_text_value(field_text(record, field));
    std::string name(field.name);
    name.resize(width, ' ');
    text += "\n# " + std::string(field.help) + " (" + limit_note(field) + ")\n";
    // An empty secret is printed as usual. One that holds something becomes a comment line, so
    // writing the dump back reports the field as missing instead of storing the mask.
    if (!show_secrets && !value.empty() && is_secret_field(kind, field.name)) {
      text += "# " + name + " = (hidden: dump with --show-secrets to see it)\n";
      continue;
    }
    text += name + " =";
    // An empty value is written as "name =" with nothing after it, which reads back as empty.
    if (!value.empty()) text += " " + value;
    text += "\n";
  }
  return text;
}
