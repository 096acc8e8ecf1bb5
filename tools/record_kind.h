// The binary records qmart-setup knows, each described once: its usual file
// name, its size, its table of fields, the mode of a written file, the fields
// that hold secrets, and advice on values that fit but look wrong.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_record.h"

struct RecordKind {
  std::string_view name;          // as typed on the command line: "config"
  std::string_view file_name;     // the usual DOS name: "QMART.CNF"
  std::string_view description;   // for --help and dump headers
  size_t record_size;
  std::span<const SlotField> fields;
  unsigned file_mode;             // mode of a written file
  std::span<const std::string_view> secret_fields;  // hidden in dumps unless asked
  // Warnings about a value that fits its slot but is probably not what the
  // operator meant (may be null).  `value` is the stored form.
  void (*advise)(const SlotField& field, std::string_view value, std::vector<std::string>& warnings);
};

const RecordKind& config_record_kind();  // QMART.CNF, config_kind.cpp
const RecordKind& check_record_kind();   // CK.DAT, check_kind.cpp

// Every kind, in the order --help lists them.
std::span<const RecordKind* const> record_kinds();

// The kind named on the command line: its name, or its file name in any case
// ("config", "qmart.cnf").  Null when none matches.
const RecordKind* find_record_kind(std::string_view name);

// True when the field holds a secret of its kind.
bool is_secret_field(const RecordKind& kind, std::string_view field_name);
