/*
 * Gives the value of one document token. The @TOTAL@ token goes through compute_total with both
 * the shipping table and the handling charges. Every other token first reruns compute_totals and
 * then only the computation it needs. Rule files are located through rule_file and read anew on
 * each request. When a file cannot be read, its console message is added to the answer and the
 * computation goes on with a null table or zero charges, so messages pile up in the order the
 * files are tried.
 */
#include "rules/amounts_request.h"

#include <optional>

#include "platform/dos_path.h"
#include "rules/breaks.h"
#include "rules/handling.h"
#include "rules/weight.h"

namespace {

// With no store directory the bare file name is passed on unchanged; otherwise dos_path_in places
// the name in that directory.
std::string rule_file(const AmountInputs& inputs, std::string_view name) {
  return inputs.store_dir.empty() ? std::string(name) : dos_path_in(inputs.store_dir, name);
}

// QMART.WGT is read only when a shipping method has been chosen.
std::optional<ShippingTable> shipping_table(const AmountInputs& inputs, AmountAnswer& answer) {
  // Shipping choice 0 means no method, so QMART.WGT is then neither read nor reported when
  // missing.
  if (inputs.facts.shipping_choice == 0) return std::nullopt;
  std::optional<ShippingTable> table = read_weight_file(rule_file(inputs, kWeightFile));
  if (!table) answer.local_messages.push_back(kWeightFileMessage);
  return table;
}

HandlingCharges handling_charges(const AmountInputs& inputs, AmountAnswer& answer) {
  HandlingCharges charges;
  // Only unavailable counts as a failure: a file just created with zero charges is not reported.
  // This is the only place that asks for the pause after the messages.
  if (read_handling_file(rule_file(inputs, kHandlingFile), charges) == HandlingFileRead::unavailable) {
    answer.local_messages.push_back(kHandlingFileMessage);
    answer.pause_after_messages = true;
  }
  return charges;
}

}  // namespace

AmountAnswer request_amount(AmountToken token, Amounts& amounts, const AmountInputs& inputs) {
  AmountAnswer answer;
  const AmountSettings& settings = inputs.settings;
  if (token == AmountToken::total) {
    std::optional<ShippingTable> shipping = shipping_table(inputs, answer);
    HandlingCharges charges = handling_charges(inputs, answer);
    // The total needs every part, so both files are read here; a missing weight table reaches
    // compute_total as a null pointer.
    compute_total(amounts, inputs.items, settings, inputs.facts, shipping ? &*shipping : nullptr, charges);
    answer.value = amounts.total;
    return answer;
  }

  // Every token but @TOTAL@ refreshes the totals from the current items first, so the values read
  // below never come from an older cart.
  compute_totals(amounts, inputs.items, settings);
  switch (token) {
    case AmountToken::sub_total:
      answer.value = amounts.subtotal;
      break;
    case AmountToken::price_break: {
      std::optional<PriceBreakTable> table = read_price_break_file(rule_file(inputs, kPriceBreakFile));
      if (!table) answer.local_messages.push_back(kPriceBreakFileMessage);
      PriceBreakOutcome outcome = compute_price_break(amounts, table ? &*table : nullptr);
      // remove_line tells the caller to drop the whole template line holding @BREAK@.
      answer.remove_line = outcome == PriceBreakOutcome::line_removed;
      answer.value = amounts.break_amount;
      break;
    }
    case AmountToken::tax:
      compute_state_tax(amounts, inputs.items, settings, inputs.facts);
      answer.value = amounts.state_tax;
      break;
    case AmountToken::vtax:
      // vtax and gst need no step beyond compute_totals; they are read straight from amounts.
      answer.value = amounts.vtax;
      break;
    case AmountToken::gst:
      answer.value = amounts.gst;
      break;
    case AmountToken::pst:
      compute_state_tax(amounts, inputs.items, settings, inputs.facts);
      compute_pst(amounts, settings);
      answer.value = amounts.pst;
      break;
    case AmountToken::shipping: {
      std::optional<ShippingTable> table = shipping_table(inputs, answer);
      compute_shipping(amounts, table ? &*table : nullptr, inputs.facts.shipping_choice);
      answer.value = amounts.shipping;
      break;
    }
    case AmountToken::handling: {
      HandlingCharges charges = handling_charges(inputs, answer);
      compute_handling(amounts, charges, settings, inputs.facts);
      answer.value = amounts.handling;
      break;
    }
    // Already answered above; listed so the switch names every token.
    case AmountToken::total:
      break;
  }
  return answer;
}
