// Feeds arbitrary bytes to the rule-file readers and the operator's text
// forms.  Whatever a text form accepts must be writable and read back equal.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/text_file.h"
#include "rules/breaks.h"
#include "rules/handling.h"
#include "rules/text_form.h"
#include "rules/weight.h"

namespace {

// A fuzzer notices a failed check only as a crash, so every broken property aborts the run.
void require(bool condition) {
  if (!condition) std::abort();
}

// NaN never equals itself, so two NaNs count as the same value here.
void same(double a, double b) { require(a == b || (std::isnan(a) && std::isnan(b))); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The text readers get the bytes decoded as DOS text, the way files are read, while the handling
  // record gets the raw bytes because QMART.STD is binary.
  std::string text = dos_text_decode(bytes);

  ShippingTable shipping = weight_table_from_text(text);
  PriceBreakTable breaks = price_breaks_from_text(text);
  HandlingCharges charges = handling_from_record(bytes);
  // Whatever the bytes, the readers must give only finite numbers.
  for (const ShippingRule& r : shipping.rules) require(std::isfinite(r.base) && std::isfinite(r.per_ounce));
  for (const PriceBreak& b : breaks.breaks) require(std::isfinite(b.threshold) && std::isfinite(b.markup));
  require(std::isfinite(charges.cod) && std::isfinite(charges.check));

  std::string error, file;
  // A text form that is accepted overwrites the table; that table is written as a file and read
  // back, and every field must survive the round trip.
  if (parse_weight_text(text, shipping, error)) {
    // Writing must not fail for a table the text form accepted.
    require(weight_file_text(shipping, file, error));
    ShippingTable back = weight_table_from_text(file);
    for (int k = 0; k < kShippingMethods; ++k) {
      same(back.rules[k].base, shipping.rules[k].base);
      require(back.rules[k].included_pounds == shipping.rules[k].included_pounds);
      same(back.rules[k].per_ounce, shipping.rules[k].per_ounce);
      require(back.rules[k].flat == shipping.rules[k].flat);
    }
  }
  if (parse_price_break_text(text, breaks, error)) {
    require(price_break_file_text(breaks, file, error));
    PriceBreakTable back = price_breaks_from_text(file);
    for (int j = 0; j < kPriceBreaks; ++j) {
      same(back.breaks[j].threshold, breaks.breaks[j].threshold);
      same(back.breaks[j].markup, breaks.breaks[j].markup);
    }
  }
  if (parse_handling_text(text, charges, error)) {
    require(handling_record(charges, file, error));
    HandlingCharges back = handling_from_record(file);
    same(back.cod, charges.cod);
    same(back.money_order, charges.money_order);
    same(back.credit_card, charges.credit_card);
    same(back.check, charges.check);
  }
  return 0;
}
