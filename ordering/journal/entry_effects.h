// The effects of a confirmed order, each applied from its journal entry in a
// way that can be repeated without doubling anything: the counter is moved
// past the order's number, the stock of an item changes only from the value
// the entry saw to the value it wants, the archive copy is written at the
// place the entry noted, the purchase note and the customer record are
// written whole, and a check is looked for before it is appended again.
#pragma once

#include <string>
#include <vector>

#include "ordering/journal/order_entry.h"
#include "ordering/records/order_catalog.h"

// What applying an entry came to.
struct EntryOutcome {
  int32_t invoice_number = 0;
  bool complete = false;                  // every effect done (or given up after saying why)
  std::vector<std::string> problems;      // for the sysop, one sentence each
  bool stock_not_written = false;         // a record could not be written (the caller is told)
  bool checks_table_not_created = false;  // the check is still to go, and its table could not be made
  long check_record = 0;                  // where the check went, for the log: its record number
  std::string check_file;                 // and its table's file (empty: not appended this time)
};

// Applies one effect.  True when it is complete: done, or given up after
// saying why in `outcome` (an item whose record no longer holds it, a check
// that may have gone with a batch already sent).  False: it could not be
// done now and stays to be tried again.  `fresh`: the entry was written a
// moment ago by this node, so nothing of it can be there yet.
bool apply_effect(Effect effect, const OrderEntry& entry, OrderCatalog& catalog, bool fresh, EntryOutcome& outcome);
