/*
 * Builds the system log's notice lines for a recorded order and a recorded check, each from an
 * invoice number, an amount in two decimals and, for an order, the payment method's words, and
 * hands each line to system_log.
 */
#include "ordering/records/sales_log.h"

#include <cstdio>

#include "platform/system_log.h"
#include "rules/rule_files.h"

namespace {

std::string money(double amount) {
  char text[64];
  // Always two decimals: 123.4 becomes "123.40".
  std::snprintf(text, sizeof text, "%.2f", amount);
  return text;
}

// Zero or a negative number is written as "no invoice number".
std::string invoice(int32_t number) { return number > 0 ? "invoice " + std::to_string(number) : "no invoice number"; }

}  // namespace

std::string payment_method_words(int payment_method) {
  switch (payment_method) {
    case kPayCreditCard: return "credit card";
    case kPayCod: return "cash on delivery";
    case kPayMoneyOrder: return "money order";
    case kPayCheck: return "check";
  }
  // Any code other than the four payment constants falls through to here.
  return "no payment method";
}

void log_order_recorded(int payment_method, int32_t invoice_number, double total) {
  system_log(LogLevel::notice, "order recorded: " + invoice(invoice_number) + ", total " + money(total) +
                                   ", paid by " + payment_method_words(payment_method));
}

void log_check_recorded(int32_t invoice_number, double amount, long record, const std::string& table) {
  system_log(LogLevel::notice, "check recorded: " + invoice(invoice_number) + ", amount " + money(amount) +
                                   ", record " + std::to_string(record) + " of " + table);
}
