/*
 * Computes the money amounts of an order from its cart items, the settings and the rule tables,
 * with each step writing its own fields into a shared Amounts. compute_total() runs totals, state
 * tax, shipping, handling and PST in that order. Handling and PST read merchandise_base, and PST
 * also reads the GST and the PST rate set earlier. The price break runs separately and may replace
 * merchandise_base, but compute_total() resets that base through compute_totals(). A cost, markup
 * or weight that is not a finite number counts as 0.
 */
#include "rules/amounts.h"

#include <cmath>

#include "rules/amounts_round.h"

namespace {

// NaN or infinity from a record becomes 0, so one bad field cannot spoil a whole sum.
double finite_or_zero(double x) { return std::isfinite(x) ? x : 0; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// strnicmp(a, b, n) == 0: the first n characters agree without regard to
// case, a shorter text ending where the other does too.
bool same_start_nocase(std::string_view a, std::string_view b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    char x = i < a.size() ? lower(a[i]) : '\0';
    char y = i < b.size() ? lower(b[i]) : '\0';
    if (x != y) return false;
    // Both texts ending at the same place count as equal: "N" against "NY" with n = 2 fails at the
    // second character, while an empty text against an empty one succeeds.
    if (x == '\0') return true;
  }
  return true;
}

bool handling_switch_for(const AmountSettings& settings, int method) {
  switch (method) {
    case kPayCreditCard: return settings.handling_credit_card;
    case kPayCod: return settings.handling_cod;
    case kPayMoneyOrder: return settings.handling_money_order;
    case kPayCheck: return settings.handling_check;
    // kPayNone, or any unknown method, charges no handling.
    default: return false;
  }
}

bool taxes_this_caller(const AmountSettings& settings, std::string_view customer_state) {
  // A tax state beginning with "ALL", in any case, taxes every caller.
  if (same_start_nocase(settings.tax_state.substr(0, 3), "ALL", 3)) return true;
  // Only the first two characters are compared: "ny" matches "NY", and an empty tax state matches
  // only an empty customer state.
  return same_start_nocase(customer_state, settings.tax_state, 2);
}

}  // namespace

bool amount_quantity_valid(long quantity) { return quantity >= 1 && quantity <= kMaxItemQuantity; }

double line_amount(const AmountItem& item) {
  double cost = finite_or_zero(item.cost);
  // The markup is a fraction of the cost: a cost of 10 with a markup of 0.25 gives a unit price of
  // 12.50, and a quantity of 3 gives 37.50.
  double unit_price = cost + cost * finite_or_zero(item.markup);
  return round2(item.quantity * unit_price);
}

void compute_totals(Amounts& amounts, std::span<const AmountItem> items, const AmountSettings& settings) {
  amounts.subtotal = 0;
  amounts.cost_total = 0;
  amounts.weight_total = 0;
  amounts.vtax = 0;
  amounts.gst = 0;
  for (const AmountItem& item : items) {
    double line = line_amount(item);
    amounts.subtotal += line;
    // The cost total is unrounded and carries no markup; the price break tests against it.
    amounts.cost_total += item.quantity * finite_or_zero(item.cost);
    amounts.weight_total += item.quantity * finite_or_zero(item.weight);
    // VTAX and GST are levied on the rounded line amount, not on the cost.
    if (item.vtax) amounts.vtax += line * settings.vtax_rate;
    if (item.gst) amounts.gst += line * settings.gst_rate;
  }
  amounts.merchandise_base = amounts.subtotal;
}

void compute_state_tax(Amounts& amounts, std::span<const AmountItem> items, const AmountSettings& settings,
                       const OrderFacts& facts) {
  amounts.state_tax = 0;
  // An exemption number counts only when the store asks for one, and it also sets the PST rate in
  // force to 0.
  if (settings.ask_tax_exemption && !facts.tax_exempt_number.empty()) {
    amounts.pst_rate_in_force = 0;
    return;
  }
  amounts.pst_rate_in_force = settings.pst_rate;
  if (!taxes_this_caller(settings, facts.customer_state)) return;
  // Sales tax is levied on the dealer price, not on the line amount.
  for (const AmountItem& item : items) {
    // For 2 taxable items costing 10 at 0.06, this adds 1.20, whatever the markup.
    if (item.taxable) amounts.state_tax += item.quantity * finite_or_zero(item.cost) * settings.sales_tax_rate;
  }
}

void compute_pst(Amounts& amounts, const AmountSettings& settings) {
  // With a base of 100, a GST of 7 and a rate of 0.08, PST is 8.56.
  amounts.pst = settings.pst_on_gst ? (amounts.merchandise_base + amounts.gst) * amounts.pst_rate_in_force : 0;
}

PriceBreakOutcome compute_price_break(Amounts& amounts, const PriceBreakTable* table) {
  if (table == nullptr) return PriceBreakOutcome::table_missing;
  double cost_total = amounts.cost_total;
  double price = 0;
  // No break applies below the first threshold; otherwise the highest positive threshold at or
  // below the cost total wins. With thresholds 100 and 500, a cost total of 600 and a markup of
  // 0.2, the break price is 720.
  if (table->breaks[0].threshold <= cost_total) {
    for (int j = kPriceBreaks - 1; j >= 0; --j) {
      const PriceBreak& entry = table->breaks[j];
      if (entry.threshold > 0 && entry.threshold <= cost_total) {
        price = cost_total + entry.markup * cost_total;
        break;
      }
    }
  }
  // The break is used only when it lowers the price below the subtotal; otherwise the base goes
  // back to the subtotal.
  if (price > 0 && price < amounts.subtotal) {
    amounts.break_amount = price;
    amounts.merchandise_base = price;
    return PriceBreakOutcome::shown;
  }
  amounts.merchandise_base = amounts.subtotal;
  return PriceBreakOutcome::line_removed;
}

void compute_shipping(Amounts& amounts, const ShippingTable* table, int shipping_choice) {
  amounts.shipping = 0;
  // A choice outside 1 to kShippingMethods, or a missing table, means no shipping.
  if (shipping_choice < 1 || shipping_choice > kShippingMethods || table == nullptr) return;
  const ShippingRule& rule = table->rules[shipping_choice - 1];
  if (rule.flat) {
    amounts.shipping = rule.base;
    return;
  }
  double weight = amounts.weight_total;
  if (rule.included_pounds > weight) {
    amounts.shipping = rule.base;
  } else {
    // The per-ounce rate applies to the weight above the included pounds: a base of 5, 2 lb
    // included, 3.5 lb shipped and 0.1 an ounce give 5 + 1.5 x 16 x 0.1 = 7.4.
    amounts.shipping = rule.base + (weight - rule.included_pounds) * 16 * rule.per_ounce;
  }
  // A weightless order ships free only under a weight rule, because a flat rule has already
  // returned.
  if (weight == 0) amounts.shipping = 0;
}

void compute_handling(Amounts& amounts, const HandlingCharges& charges, const AmountSettings& settings,
                      const OrderFacts& facts) {
  amounts.handling = 0;
  // The method in use: the order's, or for a quote the intended one.  Only
  // that method's switch counts, so a card order is not charged because an
  // earlier quote in the call named cash on delivery.
  int method = facts.order_method != kPayNone ? facts.order_method : facts.intended_method;
  if (!handling_switch_for(settings, method)) return;
  double fixed = handling_charge_for(charges, method);
  // A fixed charge above 0 wins; otherwise the rate is applied to the merchandise base.
  amounts.handling = fixed > 0 ? fixed : settings.handling_rate * amounts.merchandise_base;
}

void compute_total(Amounts& amounts, std::span<const AmountItem> items, const AmountSettings& settings,
                   const OrderFacts& facts, const ShippingTable* shipping, const HandlingCharges& charges) {
  // Each call resets the fields it computes, so an earlier price break is undone here.
  compute_totals(amounts, items, settings);
  compute_state_tax(amounts, items, settings, facts);
  compute_shipping(amounts, shipping, facts.shipping_choice);
  compute_handling(amounts, charges, settings, facts);
  compute_pst(amounts, settings);
  // Each term is rounded on its own, so the total can differ by a cent from rounding the unrounded
  // sum.
  amounts.total = round2(amounts.state_tax) + round2(amounts.vtax) + round2(amounts.gst) + round2(amounts.pst) +
                  round2(amounts.shipping) + round2(amounts.handling) + round2(amounts.merchandise_base);
}
