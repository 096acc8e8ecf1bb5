// The one place where the store knows that an order has been recorded: by
// the node that took it, or by another after the node stopped half-way.
#pragma once

#include "ordering/journal/entry_effects.h"
#include "ordering/journal/order_entry.h"

enum class OrderFinish {
  recorded,   // the node that took the order completed it
  recovered,  // completed from the journal after its node stopped half-way
};

// Called once an order's entry is complete and removed (and, for an entry
// that could not be completed, after each attempt: outcome.complete is then
// false).  The entry holds the invoice number, the node, the caller, the
// payment method, the total and the items; its archive copy and check
// record hold card and bank data, which must never leave this function.
void order_finished(const OrderEntry& entry, OrderFinish how, const EntryOutcome& outcome);
