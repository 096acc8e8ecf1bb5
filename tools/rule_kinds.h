// The operator's rule files qmart-setup knows besides the settings records:
// QMART.STD (fixed handling charges, a 24-byte record), QMART.WGT (shipping
// by weight) and QMART.PNT (price breaks), the last two stored scrambled.
// Each is written from its readable text form and dumped back to it.
#pragma once

#include <span>
#include <string>
#include <string_view>

struct RuleKind {
  std::string_view name;         // as typed on the command line: "weight"
  std::string_view file_name;    // the usual DOS name: "QMART.WGT"
  std::string_view description;  // for --help and dump headers
  // Text form -> file.  False with the reason in `error`.
  bool (*write)(std::string_view form, const std::string& file, std::string& error);
  // File -> text form.  False with the reason in `error`.
  bool (*dump)(const std::string& file, std::string& form, std::string& error);
  std::string_view layout;       // what `fields` shows
};

std::span<const RuleKind> rule_kinds();

// The kind named on the command line: its name, or its file name in any case.
const RuleKind* find_rule_kind(std::string_view name);
