/*
 * Maps the 281-byte CK.DAT record to CheckSettings and back. kFields gives each slot's offset and
 * size. kBindings ties each string member to a slot by name, and both directions loop over that
 * list. Reading copies the raw slot texts first. The trimmed load then applies settings_trim to
 * every member and puts a backslash on the archive directory. Writing starts from a record of NULs
 * and puts each member into its slot. The three switch helpers turn the stored texts into the
 * yes/no decisions the programs make.
 */
#include "settings/check_settings.h"


#include "platform/binary_file.h"

namespace {

using K = SlotKind;

// Slots are contiguous: each offset is the previous offset plus its size, e.g. 0+6=6 and 6+41=47.
// The last slot ends at 279+2=281, which is kCheckSettingsSize.
constexpr SlotField kFields[] = {
    {"merchant_id", 0, 6, K::text, 5, "merchant identifier at the check service; also the password of the service login"},
    {"check_memo", 6, 41, K::text, 40, "memo written into every check record"},
    {"verify_code", 47, 2, K::text, 1, "verification code of every check record"},
    {"guarantee_code", 49, 2, K::text, 1, "guarantee code of every check record"},
    {"entered_by", 51, 4, K::text, 3, "initials written as ENTERED_BY of every check record"},
    {"record_checks", 55, 2, K::yes_no, 1, "Y: record confirmed check orders in the checks table"},
    {"check_text", 57, 41, K::text, 40, "text written over the check picture"},
    {"type_switch", 98, 2, K::letter, 1, "P: every recorded check gets the account type E"},
    {"irq_number", 100, 2, K::text, 1, "IRQ of the uploader's serial port (decimal)"},
    {"port_number", 102, 2, K::text, 1, "uploader's serial port, 1 for COM1"},
    {"line_speed", 104, 7, K::text, 6, "uploader's line speed: 300 ... 115200"},
    {"service_phone", 111, 26, K::text, 25, "telephone number of the check service's board"},
    {"modem_init", 137, 26, K::text, 25, "modem initialisation command without AT; empty for none"},
    {"login_name", 163, 26, K::text, 25, "login name at the check service's board"},
    {"conference", 189, 5, K::text, 4, "conference to join for the upload"},
    {"reserved_194", 194, 4, K::reserved, 0, ""},
    {"archive_directory", 198, 81, K::text, 80, "directory where sent ZIP archives are kept (DOS style)"},
    {"bank_details", 279, 2, K::yes_no, 1, "Y (upper case only): check entry also asks for the bank's data"},
};

// A pointer-to-member lets one loop read or write every string member. The reserved slot has no
// binding, so it is never read into the settings.
struct Binding { std::string_view name; std::string CheckSettings::*member; };

constexpr Binding kBindings[] = {
    {"merchant_id", &CheckSettings::merchant_id},
    {"check_memo", &CheckSettings::check_memo},
    {"verify_code", &CheckSettings::verify_code},
    {"guarantee_code", &CheckSettings::guarantee_code},
    {"entered_by", &CheckSettings::entered_by},
    {"record_checks", &CheckSettings::record_checks},
    {"check_text", &CheckSettings::check_text},
    {"type_switch", &CheckSettings::type_switch},
    {"irq_number", &CheckSettings::irq_number},
    {"port_number", &CheckSettings::port_number},
    {"line_speed", &CheckSettings::line_speed},
    {"service_phone", &CheckSettings::service_phone},
    {"modem_init", &CheckSettings::modem_init},
    {"login_name", &CheckSettings::login_name},
    {"conference", &CheckSettings::conference},
    {"archive_directory", &CheckSettings::archive_directory},
    {"bank_details", &CheckSettings::bank_details},
};

const SlotField& field_named(std::string_view name) {
  // find_field skips reserved slots and returns nullptr for an unknown name. The dereference
  // therefore relies on every binding naming a non-reserved slot.
  return *find_field(kFields, name);  // every binding names a field of the table
}

}  // namespace

bool check_recording_on(const CheckSettings& settings) { return switch_on(settings.record_checks); }

bool every_check_type_e(const CheckSettings& settings) {
  // Only the first character counts: "Pending" and "p" both switch it on, while an empty text
  // leaves it off.
  return !settings.type_switch.empty() && (settings.type_switch[0] == 'P' || settings.type_switch[0] == 'p');
}

bool bank_details_on(const CheckSettings& settings) {
  // Unlike the other two switches, lower-case y does not count here: "Y" and "Yes" are on, "y" is
  // off.
  return !settings.bank_details.empty() && settings.bank_details[0] == 'Y';
}

std::span<const SlotField> check_settings_fields() { return kFields; }

CheckSettings check_settings_from_record(std::string_view record) {
  CheckSettings settings;
  for (const Binding& b : kBindings) settings.*b.member = field_text(record, field_named(b.name));
  return settings;
}

void trim_check_settings(CheckSettings& settings) {
  for (const Binding& b : kBindings) settings.*b.member = settings_trim(settings.*b.member);
  // Runs after the trims, so a directory stored as "ARCH  " becomes "ARCH\" and an empty one
  // becomes "\".
  settings.archive_directory = with_trailing_backslash(settings.archive_directory);
}

SettingsRead load_check_settings_raw(std::string_view dos_name, CheckSettings& settings) {
  std::string record;
  SettingsRead status = read_settings_record(dos_name, kCheckSettingsSize, record);
  // A short or long file still yields the slot texts it has. A short one reads its missing tail as
  // NULs, because read_settings_record fills the record with NULs first.
  settings = status == SettingsRead::missing ? CheckSettings{} : check_settings_from_record(record);
  return status;
}

SettingsRead load_check_settings(std::string_view dos_name, CheckSettings& settings) {
  SettingsRead status = load_check_settings_raw(dos_name, settings);
  // On missing the settings stay default, so archive_directory is empty and gets no backslash.
  if (status != SettingsRead::missing) trim_check_settings(settings);
  return status;
}

std::string check_settings_record(const CheckSettings& settings) {
  // Starting from all NULs leaves the reserved slot and any unused slot bytes as NULs.
  std::string record(kCheckSettingsSize, '\0');
  for (const Binding& b : kBindings) {
    const SlotField& field = field_named(b.name);
    put_slot_text(record, field.offset, field.size, settings.*b.member);
  }
  return record;
}

bool save_check_settings(std::string_view dos_name, const CheckSettings& settings) {
  // Mode 0600 keeps the record, which holds the service login, readable by its owner only.
  return replace_file_atomically(dos_name, check_settings_record(settings), 0600);
}
