/*
 * Completes orders whose journal entries outlived the node that took them. finish_left_orders
 * clears dead temporaries, and only when entries exist does it take the counter lock and open the
 * catalog. finish_entries_held walks the entries lowest number first, sets aside those that cannot
 * be read, and passes each readable one to apply_entry. Each result goes to order_finished and is
 * gathered in LeftOrders, which left_orders_report turns into lines for the sysop.
 */
#include "ordering/journal/finish_orders.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "ordering/journal/journal_files.h"
#include "ordering/journal/order_outcome.h"
#include "ordering/records/invoice_counter.h"
#include "platform/dos_path.h"
#include "platform/temporary_files.h"

namespace {

std::string order_name(int32_t number) {
  char text[32];
  std::snprintf(text, sizeof text, "Order %05d", static_cast<int>(number));
  return text;
}

// An entry that cannot be read is set aside, and the counter is moved past
// its number, which an archive copy may already bear.
void set_aside(int32_t number, const std::string& why, LeftOrders& left) {
  std::string text = "The order journal entry " + journal_entry_name(number) + " cannot be read (" + why + ")";
  if (set_journal_entry_aside(number)) text += "; it is kept as ORDER" + std::to_string(number) + ".BAD";
  advance_invoice_counter_past(number);
  left.problems.push_back(text);
}

}  // namespace

EntryOutcome apply_entry(const OrderEntry& entry, OrderCatalog& catalog, bool fresh) {
  EntryOutcome outcome;
  outcome.invoice_number = entry.invoice_number;
  outcome.complete = true;
  // Effects run in kEffects order, and a failed effect does not stop the loop, so later effects
  // are still tried; only the failed ones stay unmarked for the next attempt.
  for (Effect effect : kEffects) {
    if (entry.done.count(effect)) continue;
    if (apply_effect(effect, entry, catalog, fresh, outcome)) {
      mark_effect_done(entry.invoice_number, effect);
    } else {
      outcome.complete = false;
    }
  }
  // The entry is removed only when every effect is done; if the unlink fails, the order counts as
  // incomplete, so it is tried again rather than reported as finished.
  if (outcome.complete && !remove_journal_entry(entry.invoice_number)) {
    outcome.complete = false;
    outcome.problems.push_back(order_name(entry.invoice_number) + ": its journal entry " +
                               journal_entry_name(entry.invoice_number) + " cannot be removed");
  }
  return outcome;
}

LeftOrders finish_entries_held(OrderCatalog& catalog) {
  LeftOrders left;
  for (int32_t number : journal_entry_numbers()) {
    // Counted before the entry is read, so an entry that is later set aside still raises
    // highest_number.
    left.highest_number = std::max(left.highest_number, number);
    std::optional<std::string> text = read_journal_entry(number);
    OrderEntry entry;
    std::string problem;
    // An entry that cannot be opened is only reported, not set aside, so its file stays for the
    // next start.
    if (!text) {
      left.problems.push_back("The order journal entry " + journal_entry_name(number) + " cannot be opened");
      continue;
    }
    if (!read_entry(*text, entry, problem) || entry.invoice_number != number) {
      // read_entry always names a problem when it refuses, so an empty problem here means the text
      // was read but carried another invoice number than its file name.
      set_aside(number, problem.empty() ? "its number is not its name's" : problem, left);
      continue;
    }
    EntryOutcome outcome = apply_entry(entry, catalog, false);
    order_finished(entry, OrderFinish::recovered, outcome);
    left.orders.push_back(outcome);
  }
  return left;
}

LeftOrders finish_left_orders() {
  remove_dead_temporaries(".");
  remove_dead_temporaries(dos_path("INV"));
  // Without entries nothing needs the lock, so no lock file is created, and the default result
  // keeps highest_number at -1.
  if (journal_entry_numbers().empty()) return {};
  CounterLock lock;
  if (!lock.held()) {
    LeftOrders left;
    left.problems.push_back("The counter lock INV\\QMART.LCK cannot be taken: the orders left in the journal wait");
    return left;
  }
  OrderCatalog catalog;
  catalog.open();
  return finish_entries_held(catalog);
}

std::vector<std::string> left_orders_report(const LeftOrders& left) {
  std::vector<std::string> lines;
  for (const EntryOutcome& order : left.orders) {
    for (const std::string& problem : order.problems) lines.push_back(problem);
    lines.push_back(order_name(order.invoice_number) +
                    (order.complete ? " was completed from the order journal"
                                    : " is not complete yet; it stays in the order journal and is tried again"));
  }
  for (const std::string& problem : left.problems) lines.push_back(problem);
  return lines;
}
