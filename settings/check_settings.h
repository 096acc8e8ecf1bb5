// CK.DAT: the check service's settings, one binary record of 281 bytes read
// at start-up by qmart and by wiredrop.  It holds the service login, so it is
// written readable by its owner only.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "settings/settings_record.h"

inline constexpr size_t kCheckSettingsSize = 281;

// Every field is a text.  load_check_settings() gives them trimmed, with a
// backslash at the end of `archive_directory`; load_check_settings_raw()
// gives the slot texts untouched, for readers with trims of their own.
struct CheckSettings {
  std::string merchant_id;      // also the password of the service login
  std::string check_memo;
  std::string verify_code;
  std::string guarantee_code;
  std::string entered_by;
  std::string record_checks;    // "Y"/"y": record check orders
  std::string check_text;       // written over the check picture
  std::string type_switch;      // "P"/"p": every check gets account type "E"
  std::string irq_number;
  std::string port_number;
  std::string line_speed;
  std::string service_phone;
  std::string modem_init;
  std::string login_name;
  std::string conference;
  std::string archive_directory;
  std::string bank_details;     // first character exactly "Y": ask bank data
};

// The switches as the programs decide them.
bool check_recording_on(const CheckSettings& settings);    // record_checks
bool every_check_type_e(const CheckSettings& settings);    // type_switch
bool bank_details_on(const CheckSettings& settings);       // bank_details

// The fields of the record, in slot order, the reserved slot included.
std::span<const SlotField> check_settings_fields();

// Reads CK.DAT (a DOS name): every field trimmed, the archive directory
// ending in a backslash.  On `missing` the settings are empty.  Never prints.
SettingsRead load_check_settings(std::string_view dos_name, CheckSettings& settings);

// Reads CK.DAT giving each slot's text as stored (no trims, no backslash).
SettingsRead load_check_settings_raw(std::string_view dos_name, CheckSettings& settings);

// Slot texts from the bytes of a record, untouched.
CheckSettings check_settings_from_record(std::string_view record);

// The trims and the backslash of the store's reading, applied to slot texts.
void trim_check_settings(CheckSettings& settings);

// The 281 bytes holding `settings`.  Texts longer than their slot are cut.
std::string check_settings_record(const CheckSettings& settings);

// Writes `settings` as CK.DAT, replacing any old file atomically, mode 0600.
bool save_check_settings(std::string_view dos_name, const CheckSettings& settings);
