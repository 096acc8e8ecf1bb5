// CK.DAT as qmart-setup writes and dumps it.  The merchant identifier is the
// password of the uploader's login at the check service (the login line is
// the login name, a blank and the merchant identifier), so it is the secret
// of this record.
#include <array>
#include <string>

#include "settings/check_settings.h"
#include "tools/record_kind.h"

namespace {

constexpr std::array<std::string_view, 1> kSecrets{"merchant_id"};

bool all_digits(std::string_view value) {
  for (char c : value) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

void advise_check(const SlotField& field, std::string_view value, std::vector<std::string>& warnings) {
  static constexpr std::string_view kSpeeds[] = {"300",  "600",   "1200",  "2400",  "4800",
                                                 "9600", "19200", "38400", "57600", "115200"};
  if (field.name == "line_speed") {
    bool known = false;
    for (std::string_view speed : kSpeeds) known = known || speed == value;
    if (!known) warnings.push_back("wiredrop dials only at 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600 or 115200");
  }
  if ((field.name == "irq_number" || field.name == "port_number") && !all_digits(value)) {
    warnings.push_back("wiredrop reads this as a decimal number");
  }
  if (field.name == "bank_details" && value == "y") {
    warnings.push_back("this switch is on only with an upper-case Y; a lower-case y leaves it off");
  }
}

}  // namespace

const RecordKind& check_record_kind() {
  static const RecordKind kind{
      "check", "CK.DAT", "the check service's settings (merchant, check records, uploader's modem and login)",
      kCheckSettingsSize, check_settings_fields(), 0600, kSecrets, advise_check};
  return kind;
}
