/*
 * Copies the sales tax, tax state, vtax, GST and PST rates, the PST-on-GST flag, the handling rate
 * and per-payment handling flags, and the tax-exemption question from a QmartConfig into an
 * AmountSettings, so the amount rules never need the whole configuration record.
 */
#include "rules/amounts_config.h"

AmountSettings amount_settings_from(const QmartConfig& config) {
  AmountSettings settings;
  settings.sales_tax_rate = config.sales_tax_rate;
  settings.tax_state = config.tax_state;
  settings.vtax_rate = config.vtax_rate;
  settings.gst_rate = config.gst_rate;
  settings.pst_rate = config.pst_rate;
  settings.pst_on_gst = config.pst_on_gst;
  settings.handling_rate = config.handling_rate;
  settings.handling_credit_card = config.handling_credit_card;
  settings.handling_cod = config.handling_cod;
  settings.handling_money_order = config.handling_money_order;
  settings.handling_check = config.handling_check;
  settings.ask_tax_exemption = config.ask_tax_exemption;
  return settings;
}
