// QMART.CNF: the store's configuration, one binary record of 1377 bytes read
// once at start-up by qmart (and by wiredrop for `checks_location`).
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_record.h"

inline constexpr size_t kQmartConfigSize = 1377;

// The working copies the store reads: texts as loaded and trimmed, numbers as
// doubles, switches decided.  A default-constructed value is the empty
// configuration the store runs with when QMART.CNF is missing.
struct QmartConfig {
  std::string board_name;
  std::string processor_name;
  double handling_rate = 0;
  double sales_tax_rate = 0;
  std::string tax_state;  // at most 4 characters: "ALL" or a state code

  bool accept_diners_ancillary = false;
  bool accept_diners_club = false;
  bool accept_american_express = false;
  bool accept_carte_blanche = false;
  bool accept_visa = false;
  bool accept_mastercard = false;
  bool accept_discover = false;
  bool accept_bankcard = false;
  bool use_pnt_table = false;
  bool accept_cod = false;
  bool accept_money_order = false;
  bool accept_check = false;
  bool accept_credit_card = false;
  bool pst_on_gst = false;  // on only for exactly "Y"
  bool mask_card_number = false;
  bool handling_credit_card = false;
  bool handling_cod = false;
  bool handling_money_order = false;
  bool handling_check = false;

  std::string ship_method_1;  // each at most 34 characters
  std::string ship_method_2;
  std::string ship_method_3;
  std::string ship_method_4;
  std::string ship_method_5;

  std::string title_screen;  // first character "Y": the built-in title
  double vtax_rate = 0;
  std::string archive_template;
  std::string document_template;
  double gst_rate = 0;
  double pst_rate = 0;
  std::string checks_location;  // trimmed; no backslash added here
  bool ask_tax_exemption = false;
};

// Name of shipping method n (1 to 5); empty for any other n.
const std::string& ship_method(const QmartConfig& config, int n);

// The shipping methods offered to a caller: the numbers (1 to 5) of those
// that have a name, in order.  The caller picks the n-th of this list.
std::vector<int> offered_ship_methods(const QmartConfig& config);

// The fields of the record, in slot order, reserved slots included.
std::span<const SlotField> qmart_config_fields();

// Reads QMART.CNF (a DOS name) into working copies.  On `missing` the config
// is the empty one; a short file fills what it has.  Never prints.
SettingsRead load_qmart_config(std::string_view dos_name, QmartConfig& config);

// Working copies from the bytes of a record (short records read as padded
// with NULs, bytes past 1377 ignored).
QmartConfig qmart_config_from_record(std::string_view record);

// The 1377 bytes that hold `config` (numbers in shortest exact form,
// switches as "Y" or "N").  Texts longer than their slot are cut.
std::string qmart_config_record(const QmartConfig& config);

// Writes `config` as QMART.CNF, replacing any old file atomically.
bool save_qmart_config(std::string_view dos_name, const QmartConfig& config);
