// Completing orders from the journal.  A confirmed order is written whole to
// its entry (journal_files.h), its effects are applied one by one, each
// marked as it completes, and the entry is removed once all are complete.
// An entry still there belongs to a node that stopped half-way (or whose
// effects could not all be done): whoever takes the counter lock next
// completes it before anything else, so no two nodes ever work on one entry
// and the stock it saw is still the stock it changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ordering/journal/entry_effects.h"
#include "ordering/journal/order_entry.h"
#include "ordering/records/order_catalog.h"

// Applies the effects the entry has not marked done, marks each one that
// completes, and removes the entry once all have.  `fresh`: the entry was
// written a moment ago by this node.
EntryOutcome apply_entry(const OrderEntry& entry, OrderCatalog& catalog, bool fresh);

// What was found in the journal.
struct LeftOrders {
  std::vector<EntryOutcome> orders;   // one for each entry that could be read
  std::vector<std::string> problems;  // entries that could not be read (set aside as ORDER<n>.BAD)
  int32_t highest_number = -1;        // the highest order number an entry held; -1 when there were none
};

// For a holder of the counter lock: completes every entry in the store
// directory, lowest number first.
LeftOrders finish_entries_held(OrderCatalog& catalog);

// Takes the counter lock and the catalog itself, after removing the
// temporary files of dead processes; a store without entries is left as it
// is (no lock file is made).
LeftOrders finish_left_orders();

// The texts to show the sysop: what was completed, and every problem.
std::vector<std::string> left_orders_report(const LeftOrders& left);
