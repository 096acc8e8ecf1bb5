#include "ordering/journal/order_outcome.h"

#include <string>

#include "ordering/records/sales_log.h"
#include "platform/system_log.h"

namespace {

std::string order_name(const OrderEntry& entry) { return "order " + std::to_string(entry.invoice_number); }

}  // namespace

void order_finished(const OrderEntry& entry, OrderFinish how, const EntryOutcome& outcome) {
  // The sysop's log: amounts and invoice numbers only.  The entry's archive
  // copy and check record hold card and bank data and stay out of it.
  for (const std::string& problem : outcome.problems) system_log(LogLevel::warning, problem);
  if (!outcome.complete) {
    system_log(LogLevel::warning, order_name(entry) + " is not complete yet; it stays in the order journal");
    return;
  }
  if (how == OrderFinish::recovered)
    system_log(LogLevel::notice, order_name(entry) + " left half-done by node " + entry.node +
                                     " was completed from the order journal");
  log_order_recorded(entry.method, entry.invoice_number, entry.total);
  if (!outcome.check_file.empty())
    log_check_recorded(entry.invoice_number, entry.check.ck_amnt, outcome.check_record, outcome.check_file);
}
