// QMART.CNF as qmart-setup writes and dumps it.
#include <cstdlib>
#include <string>

#include "settings/qmart_config.h"
#include "tools/record_kind.h"

namespace {

// Every number slot is read as a fraction: "5" gives rate 5 and the warning says 500 per cent;
// exactly 1 gives no warning, and an empty value is skipped.
void advise_config(const SlotField& field, std::string_view value, std::vector<std::string>& warnings) {
  if (field.kind == SlotKind::number && !value.empty()) {
    double rate = std::strtod(std::string(value).c_str(), nullptr);
    if (rate > 1) {
      warnings.push_back("rates are fractions: " + std::string(value) + " means " +
                         std::to_string(static_cast<long long>(rate * 100)) + " per cent (write 0.05 for 5 per cent)");
    } else if (rate < 0) {
      warnings.push_back("a negative rate lowers the order total");
    }
  }
  if (field.name == "pst_on_gst" && value == "y") {
    warnings.push_back("this switch is on only with an upper-case Y; a lower-case y leaves it off");
  }
  if (field.name == "title_screen" && !value.empty() && value[0] == 'y') {
    warnings.push_back("only an upper-case Y selects the built-in title; this names the screen file SCR\\" +
                       std::string(value));
  }
}

}  // namespace

// Built once, on the first call; the file mode is 0644 and the kind has no secret fields.
const RecordKind& config_record_kind() {
  static const RecordKind kind{
      "config", "QMART.CNF", "the store's configuration (board name, payments, shipping, taxes, templates)",
      kQmartConfigSize, qmart_config_fields(), 0644, {}, advise_config};
  return kind;
}
