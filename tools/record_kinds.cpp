/*
 * Lists the known record kinds and finds one by its name or file name, comparing without regard to
 * the case of ASCII letters.
 */
#include <array>

#include "tools/record_kind.h"

namespace {

// Only A to Z are folded, so "qmart.cnf" matches "QMART.CNF", but non-ASCII letters must match
// exactly.
bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::span<const RecordKind* const> record_kinds() {
  static const std::array<const RecordKind*, 2> kinds{&config_record_kind(), &check_record_kind()};
  return kinds;
}

const RecordKind* find_record_kind(std::string_view name) {
  for (const RecordKind* kind : record_kinds()) {
    if (same_letters(name, kind->name) || same_letters(name, kind->file_name)) return kind;
  }
  return nullptr;
}

// Field names are compared exactly, including case.
bool is_secret_field(const RecordKind& kind, std::string_view field_name) {
  for (std::string_view secret : kind.secret_fields) {
    if (secret == field_name) return true;
  }
  return false;
}
