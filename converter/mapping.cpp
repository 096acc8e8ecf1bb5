/*
 * Turns the current record of a distributor's price list into one catalog record, choosing a
 * per-distributor mapper by rules.kind. map_record clears both the record and the memo first. Any
 * field a mapper leaves alone, such as manufactu in map_microbiz, therefore ends up cleared rather
 * than holding the previous item's value. Only the Ingram and Infotel mappers set a memo. Every
 * record then gets the same tax fields, whichever distributor it came from.
 */
#include "converter/mapping.h"

#include "converter/text_rules.h"

namespace {

constexpr size_t kFirst15 = 15;

// The extended description: both descriptions trimmed, one blank between;
// nothing when the second one is empty once trimmed.
std::string memo_text(std::string_view first, std::string_view second) {
  // The second description alone decides whether a memo exists: trimmed to nothing, it gives no
  // memo even when the first has text. Otherwise "Hard disk  " and "40 MB  " give "Hard disk 40
  // MB".
  std::string_view rest = trim_trailing(second);
  if (rest.empty()) return {};
  std::string text(trim_trailing(first));
  text += ' ';
  text += rest;
  return text;
}

void map_ingram(const MappingRules& rules, const SourceTable& s, CatalogRecord& r,
                std::string& memo) {
  std::string_view vendor = s.text(kIngramVendor);
  // A null majors pointer falls back to the vendor as the category, so MAJORCAT mode without a
  // loaded table still yields a category.
  if (rules.mode == CategoryMode::Vendor || !rules.majors) {
    put_text(r.category, first_chars(vendor, kFirst15));
  } else {
    // The first two characters of CATSUBCAT are read as the category number. major_category_name
    // turns an unfilled or out-of-range number into an empty name, which leaves the category text
    // empty.
    long number = integer_value(first_chars(s.text(kIngramCatSubCat), 2));
    put_text(r.category, first_chars(major_category_name(*rules.majors, number), kFirst15));
  }
  put_text(r.nomencla, s.text(kIngramDescript1));
  r.cost = s.number(kIngramDealer);
  r.markup = rules.markup;
  put_text(r.stockno, s.text(kIngramPartNo));
  put_text(r.vender, "Ingram Micro");
  put_text(r.manufactu, first_chars(vendor, kFirst15));
  r.weight = s.number(kIngramWeight);
  put_text(r.quantity, "     U");
  memo = memo_text(s.text(kIngramDescript1), s.text(kIngramDescript2));
}

void map_merisel(const MappingRules& rules, const SourceTable& s, CatalogRecord& r) {
  std::string_view maker = s.text(kMeriselManufactur);
  // An empty manufacturer files the item under MISC, while manufactu itself stays empty.
  put_text(r.category, maker.empty() ? std::string_view("MISC") : maker);
  // Only this mapper cuts the description before storing it, to 35 characters.
  put_text(r.nomencla, first_chars(s.text(kMeriselDescriptin), 35));
  r.cost = s.number(kMeriselReseller);
  r.markup = rules.markup;
  put_text(r.stockno, s.text(kMeriselVendrPart));
  put_text(r.vender, "Merisel");
  put_text(r.manufactu, maker);
  r.weight = s.number(kMeriselItemWt);
  put_text(r.quantity, "U");
}

void map_microbiz(const SourceTable& s, CatalogRecord& r) {
  put_text(r.category, s.text(kMicroBizGroup));
  put_text(r.nomencla, s.text(kMicroBizDesc));
  r.cost = s.number(kMicroBizPrice);
  // MicroBiz ignores the markup given on the command line and always stores 0.
  r.markup = 0;
  put_text(r.stockno, s.text(kMicroBizSku));
  put_text(r.vender, "MICROBIZ");
  r.weight = s.number(kMicroBizWeight);
  put_text(r.quantity, "U");
}

void map_infotel(const MappingRules& rules, const SourceTable& s, CatalogRecord& r,
                 std::string& memo) {
  std::string_view maker = first_chars(s.text(kInfotelPrmnam), kFirst15);
  put_text(r.category, maker);
  put_text(r.nomencla, s.text(kInfotelPrdesc));
  r.cost = s.number(kInfotelPrlspr);
  r.markup = rules.markup;
  put_text(r.stockno, s.text(kInfotelPriitm));
  put_text(r.vender, "Infotel");
  put_text(r.manufactu, maker);
  // The Infotel needs list has no weight field, so the weight is set to 0.
  r.weight = 0;
  put_text(r.quantity, "     U");
  memo = memo_text(s.text(kInfotelPrdesc), s.text(kInfotelPredes));
}

}  // namespace

void map_record(const MappingRules& rules, const SourceTable& source, CatalogRecord& record,
                std::string& memo) {
  clear_catalog_record(record);
  memo.clear();
  switch (rules.kind) {
    case Distributor::Ingram: map_ingram(rules, source, record, memo); break;
    case Distributor::Merisel: map_merisel(rules, source, record); break;
    case Distributor::MicroBiz: map_microbiz(source, record); break;
    case Distributor::Infotel: map_infotel(rules, source, record, memo); break;
  }
  // These three fields are set after the switch, so they come out the same for every distributor.
  put_text(record.vtax, " ");
  put_text(record.gst, " ");
  put_text(record.taxable, "Y");
}
