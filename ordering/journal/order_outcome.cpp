#include "ordering/journal/order_outcome.h"

void order_finished(const OrderEntry& entry, OrderFinish how, const EntryOutcome& outcome) {
  // Nothing is told beyond what the caller of the journal shows: the sysop's
  // log of recorded and recovered orders goes here.
  (void)entry;
  (void)how;
  (void)outcome;
}
