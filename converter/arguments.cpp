#include "converter/arguments.h"

#include "converter/catalog_record.h"
#include "converter/text_rules.h"

ArgumentCheck check_arguments(int count, const char* const* arguments, Arguments& out) {
  auto argument = [&](int i) -> std::string_view { return i < count ? arguments[i] : ""; };
  out = Arguments{};
  out.distributor = find_distributor(argument(0));
  if (!out.distributor || count < 1) return ArgumentCheck::Usage;

  std::string_view category = argument(2);
  bool majorcat = equals_ignoring_case(category, "MAJORCAT");
  out.mode = majorcat ? CategoryMode::MajorCat : CategoryMode::Vendor;
  if (out.distributor->kind == Distributor::Ingram &&
      (count < 3 || (!majorcat && !equals_ignoring_case(category, "VENDOR"))))
    return ArgumentCheck::Usage;

  if (out.distributor->kind == Distributor::MicroBiz) return ArgumentCheck::Convert;
  out.markup = decimal_value(argument(1));
  // The markup is stored in every record (N 10.3); one that cannot be stored
  // is refused before any file is touched.
  if (!number_fits(out.markup, 10, 3)) return ArgumentCheck::MarkupTooLarge;
  return ArgumentCheck::Convert;
}
