/*
 * Converts the 1377-byte QMART.CNF record into the QmartConfig working copies and back. Slots are
 * described by name in kFields. Three binding tables (texts, numbers, switches) tie each member to
 * its slot, and reading and writing loop over them in the same order. Reading trims each slot; it
 * cuts tax_state and the shipping names to their significant length, parses numbers with strtod
 * and decides switches from the first character. Writing puts texts back as they are, numbers in
 * shortest round-trip form and switches as "Y" or "N". As a result, a written record reads back to
 * the same switch values.
 */
#include "settings/qmart_config.h"

#include <charconv>
#include <cstdlib>

#include "platform/binary_file.h"

namespace {

using K = SlotKind;

// Offsets are contiguous, e.g. 0+2=2 and 2+81=83. The last slot ends at 1375+2=1377, which is
// kQmartConfigSize. The reserved slots have no binding, so they are not read and are written as
// NULs.
constexpr SlotField kFields[] = {
    {"reserved_0", 0, 2, K::reserved, 0, ""},
    {"board_name", 2, 81, K::text, 80, "name of the board, printed on invoices and quotes"},
    {"reserved_83", 83, 81, K::reserved, 0, ""},
    {"processor_name", 164, 81, K::text, 80, "name of the card processor, printed on documents"},
    {"handling_rate", 245, 81, K::number, 80, "handling charge as a fraction of the subtotal (0.03 is 3%), used when no fixed amount applies"},
    {"sales_tax_rate", 326, 81, K::number, 80, "sales tax rate as a fraction (0.06 is 6%)"},
    {"reserved_407", 407, 81, K::reserved, 0, ""},
    {"tax_state", 488, 81, K::text, 4, "ALL, or the two-letter state in which sales tax is charged"},
    {"accept_diners_ancillary", 569, 2, K::yes_no, 1, "Y: accept Diners Club ancillary cards"},
    {"accept_diners_club", 571, 2, K::yes_no, 1, "Y: accept Diners Club cards"},
    {"accept_american_express", 573, 2, K::yes_no, 1, "Y: accept American Express cards"},
    {"accept_carte_blanche", 575, 2, K::yes_no, 1, "Y: accept Carte Blanche cards"},
    {"accept_visa", 577, 2, K::yes_no, 1, "Y: accept Visa cards"},
    {"accept_mastercard", 579, 2, K::yes_no, 1, "Y: accept MasterCard cards"},
    {"accept_discover", 581, 2, K::yes_no, 1, "Y: accept Discover cards"},
    {"accept_bankcard", 583, 2, K::yes_no, 1, "Y: accept Bankcard cards"},
    {"use_pnt_table", 585, 2, K::yes_no, 1, "Y: the price-break file QMART.PNT is in use"},
    {"accept_cod", 587, 2, K::yes_no, 1, "Y: offer cash on delivery"},
    {"accept_money_order", 589, 2, K::yes_no, 1, "Y: offer payment by money order"},
    {"accept_check", 591, 2, K::yes_no, 1, "Y: offer payment by check"},
    {"accept_credit_card", 593, 2, K::yes_no, 1, "Y: offer payment by credit card"},
    {"pst_on_gst", 595, 2, K::yes_no, 1, "Y (upper case only): charge provincial sales tax on subtotal plus GST"},
    {"mask_card_number", 597, 2, K::yes_no, 1, "Y: hide the card number while the caller types it"},
    {"handling_credit_card", 599, 2, K::yes_no, 1, "Y: charge handling on credit card orders"},
    {"handling_cod", 601, 2, K::yes_no, 1, "Y: charge handling on cash on delivery orders"},
    {"handling_money_order", 603, 2, K::yes_no, 1, "Y: charge handling on money order orders"},
    {"handling_check", 605, 2, K::yes_no, 1, "Y: charge handling on check orders"},
    {"ship_method_1", 607, 81, K::text, 34, "name of shipping method 1"},
    {"ship_method_2", 688, 81, K::text, 34, "name of shipping method 2"},
    {"ship_method_3", 769, 81, K::text, 34, "name of shipping method 3"},
    {"ship_method_4", 850, 81, K::text, 34, "name of shipping method 4"},
    {"ship_method_5", 931, 81, K::text, 34, "name of shipping method 5"},
    {"title_screen", 1012, 13, K::text, 12, "Y for the built-in title, else a screen file under SCR\\"},
    {"vtax_rate", 1025, 81, K::number, 80, "tax rate for items marked VTAX"},
    {"archive_template", 1106, 13, K::text, 12, "template of the order archive records"},
    {"document_template", 1119, 13, K::text, 12, "template of invoices and quotes"},
    {"gst_rate", 1132, 81, K::number, 80, "GST rate for items marked GST"},
    {"pst_rate", 1213, 81, K::number, 80, "provincial sales tax rate"},
    {"checks_location", 1294, 81, K::text, 80, "directory of the checks tables (DOS style, e.g. CHECKS\\)"},
    {"ask_tax_exemption", 1375, 2, K::yes_no, 1, "Y: ask the caller for a tax-exemption number"},
};

// Each working copy, tied to its field by name.
struct TextBinding { std::string_view name; std::string QmartConfig::*member; };
// Numbers live in the record as text and are parsed on read and formatted on write.
struct NumberBinding { std::string_view name; double QmartConfig::*member; };
// Switches are stored as one character and decided when the record is read.
struct SwitchBinding { std::string_view name; bool QmartConfig::*member; };

constexpr TextBinding kTexts[] = {
    {"board_name", &QmartConfig::board_name},
    {"processor_name", &QmartConfig::processor_name},
    {"tax_state", &QmartConfig::tax_state},
    {"ship_method_1", &QmartConfig::ship_method_1},
    {"ship_method_2", &QmartConfig::ship_method_2},
    {"ship_method_3", &QmartConfig::ship_method_3},
    {"ship_method_4", &QmartConfig::ship_method_4},
    {"ship_method_5", &QmartConfig::ship_method_5},
    {"title_screen", &QmartConfig::title_screen},
    {"archive_template", &QmartConfig::archive_template},
    {"document_template", &QmartConfig::document_template},
    {"checks_location", &QmartConfig::checks_location},
};

constexpr NumberBinding kNumbers[] = {
    {"handling_rate", &QmartConfig::handling_rate},
    {"sales_tax_rate", &QmartConfig::sales_tax_rate},
    {"vtax_rate", &QmartConfig::vtax_rate},
    {"gst_rate", &QmartConfig::gst_rate},
    {"pst_rate", &QmartConfig::pst_rate},
};

constexpr SwitchBinding kSwitches[] = {
    {"accept_diners_ancillary", &QmartConfig::accept_diners_ancillary},
    {"accept_diners_club", &QmartConfig::accept_diners_club},
    {"accept_american_express", &QmartConfig::accept_american_express},
    {"accept_carte_blanche", &QmartConfig::accept_carte_blanche},
    {"accept_visa", &QmartConfig::accept_visa},
    {"accept_mastercard", &QmartConfig::accept_mastercard},
    {"accept_discover", &QmartConfig::accept_discover},
    {"accept_bankcard", &QmartConfig::accept_bankcard},
    {"use_pnt_table", &QmartConfig::use_pnt_table},
    {"accept_cod", &QmartConfig::accept_cod},
    {"accept_money_order", &QmartConfig::accept_money_order},
    {"accept_check", &QmartConfig::accept_check},
    {"accept_credit_card", &QmartConfig::accept_credit_card},
    {"pst_on_gst", &QmartConfig::pst_on_gst},
    {"mask_card_number", &QmartConfig::mask_card_number},
    {"handling_credit_card", &QmartConfig::handling_credit_card},
    {"handling_cod", &QmartConfig::handling_cod},
    {"handling_money_order", &QmartConfig::handling_money_order},
    {"handling_check", &QmartConfig::handling_check},
    {"ask_tax_exemption", &QmartConfig::ask_tax_exemption},
};

const SlotField& field_named(std::string_view name) {
  // find_field ignores reserved slots and returns nullptr for an unknown name, so each binding
  // must name a non-reserved slot.
  return *find_field(kFields, name);  // every binding names a field of the table
}

// The standard string-to-double reading: the longest numeric prefix, 0 when
// there is none.  strtod needs a NUL-terminated copy, which std::string gives.
double text_to_double(const std::string& text) {
  // Examples: "0.06" gives 0.06, "0.06abc" gives 0.06, and "abc" or an empty slot gives 0.
  return std::strtod(text.c_str(), nullptr);
}

std::string double_to_text(double value) {
  char buffer[64];
  // to_chars without a precision gives the shortest text that reads back to the same double, e.g.
  // 0.06 becomes "0.06". Sixty-four bytes is more than any double needs in this form.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

const std::string& ship_method(const QmartConfig& config, int n) {
  // A function-local static, so the reference returned for an out-of-range n stays valid after the
  // call.
  static const std::string kNone;
  switch (n) {
    case 1: return config.ship_method_1;
    case 2: return config.ship_method_2;
    case 3: return config.ship_method_3;
    case 4: return config.ship_method_4;
    case 5: return config.ship_method_5;
    default: return kNone;
  }
}

std::vector<int> offered_ship_methods(const QmartConfig& config) {
  std::vector<int> offered;
  // Example: names only at 1 and 3 give {1, 3}, so a caller's second choice is method 3.
  for (int n = 1; n <= 5; ++n)
    if (!ship_method(config, n).empty()) offered.push_back(n);
  return offered;
}

std::span<const SlotField> qmart_config_fields() { return kFields; }

QmartConfig qmart_config_from_record(std::string_view record) {
  QmartConfig config;
  for (const TextBinding& b : kTexts) {
    const SlotField& field = field_named(b.name);
    std::string text = settings_trim(field_text(record, field));
    // tax_state and the shipping names keep only their significant
    // characters, and tax_state is trimmed once more after the cut.  Other
    // texts keep the whole slot (all of it when it holds no NUL).
    if (field.significant < field.size - 1 && text.size() > field.significant) text.resize(field.significant);
    // Example: slot "ALL  EXTRA" is cut to "ALL " and this second trim gives "ALL".
    if (b.name == "tax_state") text = settings_trim(text);
    config.*b.member = std::move(text);
  }
  for (const NumberBinding& b : kNumbers) {
    // An unparsable or empty slot reads as 0, which matches the default of the number members.
    config.*b.member = text_to_double(settings_trim(field_text(record, field_named(b.name))));
  }
  for (const SwitchBinding& b : kSwitches) {
    std::string text = settings_trim(field_text(record, field_named(b.name)));
    // pst_on_gst needs the trimmed text to be exactly "Y". The others take Y or y as the first
    // character, so "yes" turns on accept_visa but not pst_on_gst.
    config.*b.member = b.name == "pst_on_gst" ? text == "Y" : switch_on(text);
  }
  return config;
}

SettingsRead load_qmart_config(std::string_view dos_name, QmartConfig& config) {
  std::string record;
  SettingsRead status = read_settings_record(dos_name, kQmartConfigSize, record);
  // A short or long file is still parsed; missing bytes read as NULs.
  config = status == SettingsRead::missing ? QmartConfig{} : qmart_config_from_record(record);
  return status;
}

std::string qmart_config_record(const QmartConfig& config) {
  // The NUL fill covers reserved slots and the unused bytes of each slot.
  std::string record(kQmartConfigSize, '\0');
  for (const TextBinding& b : kTexts) {
    const SlotField& field = field_named(b.name);
    put_slot_text(record, field.offset, field.size, config.*b.member);
  }
  for (const NumberBinding& b : kNumbers) {
    const SlotField& field = field_named(b.name);
    put_slot_text(record, field.offset, field.size, double_to_text(config.*b.member));
  }
  for (const SwitchBinding& b : kSwitches) {
    const SlotField& field = field_named(b.name);
    // Writing "N" rather than leaving the slot empty gives every switch an explicit value. Both
    // read back as off.
    put_slot_text(record, field.offset, field.size, config.*b.member ? "Y" : "N");
  }
  return record;
}

bool save_qmart_config(std::string_view dos_name, const QmartConfig& config) {
  // 0644, unlike CK.DAT's 0600, because this record holds no login.
  return replace_file_atomically(dos_name, qmart_config_record(config), 0644);
}
