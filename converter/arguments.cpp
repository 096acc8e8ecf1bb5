/*
 * Checks the converter's arguments in order: distributor, then category mode, then markup. It
 * stops at the first check that fails and returns which one it was. For MicroBiz the markup is not
 * checked.
 */
#include "converter/arguments.h"

#include <cstdio>

#include "converter/catalog_record.h"
#include "converter/text_rules.h"

namespace {

std::string markup_note(std::string_view text, double used) {
  char value[32];
  // %g prints, for example, 0 as "0" and 12.5 as "12.5".
  std::snprintf(value, sizeof value, "%g", used);
  if (text.find_first_not_of(" \t") == std::string_view::npos)
    return std::string("No markup was given: markup ") + value + " was used.";
  return "The markup \"" + std::string(text) + "\" is not a number: markup " + value + " was used.";
}

}  // namespace

ArgumentCheck check_arguments(int count, const char* const* arguments, Arguments& out) {
  // An index at or past count reads as empty text, so a missing argument behaves like an empty
  // one.
  auto argument = [&](int i) -> std::string_view { return i < count ? arguments[i] : ""; };
  out = Arguments{};
  out.distributor = find_distributor(argument(0));
  if (!out.distributor || count < 1) return ArgumentCheck::Usage;

  std::string_view category = argument(2);
  bool majorcat = equals_ignoring_case(category, "MAJORCAT");
  out.mode = majorcat ? CategoryMode::MajorCat : CategoryMode::Vendor;
  // Only Ingram needs the category to be MAJORCAT or VENDOR, in any case; for the others, anything
  // that is not MAJORCAT means Vendor.
  if (out.distributor->kind == Distributor::Ingram &&
      (count < 3 || (!majorcat && !equals_ignoring_case(category, "VENDOR"))))
    return ArgumentCheck::Usage;

  // MicroBiz returns before the markup is read, so markup stays 0 with no note.
  if (out.distributor->kind == Distributor::MicroBiz) return ArgumentCheck::Convert;
  std::string_view markup = argument(1);
  out.markup = decimal_value(markup);
  // The value from decimal_value is kept even when the text is not decimal; the note tells what
  // was used.
  if (!is_decimal_text(markup)) out.markup_note = markup_note(markup, out.markup);
  // The markup is stored in every record (N 10.3); one that cannot be stored,
  // or that would price every item at nothing or less, is refused before any
  // file is touched.
  if (!number_fits(out.markup, 10, 3)) return ArgumentCheck::MarkupTooLarge;
  // -1 itself is refused, while -0.5 passes.
  if (out.markup <= kLowestMarkup) return ArgumentCheck::MarkupTooSmall;
  return ArgumentCheck::Convert;
}
