// Invoices, quotes and archive copies, built from the operator's templates.
//
// Every build writes the call's three copies: INV\QTE_<node>.TXT (quote) and
// INV\INV_<node>.TXT (receipt) without colour codes, INV\INV_<node>.TMP (shown
// on screen) with them.  The build of a confirmed order also takes the
// invoice number, appends the archive copy to INV\<n>.INV, lowers the stock
// and writes PURCHASE.<node>.  Files that hold card or bank data are created
// readable by their owner only.
#pragma once

#include <cstdint>

#include "ordering/order/order.h"

// Template lines are read up to this many characters at a time.
inline constexpr size_t kTemplateLineLimit = 179;

enum class DocumentPass {
  preview,    // a quote, or an order shown before the caller confirms it
  confirmed,  // the final documents of a confirmed order
};

// What a build did.
struct DocumentsBuilt {
  bool recorded = false;       // a confirmed order was numbered, archived and taken from stock
  int32_t invoice_number = 0;  // the number the copies print; 0 when none were written
  double total = 0;            // a recorded order's total rounded to cents (the check's amount); else 0
  // A check order whose checks table could not be created: the order is
  // recorded, its check waits in the order journal, and the call ends.
  bool checks_table_not_created = false;
};

// Builds the documents of the order's lines (the dialogue takes them from the
// cart first).  A confirmed build records the order through the order
// journal (ordering/journal/): numbered, written whole to its entry, then
// counter, stock, archive copy, purchase note, customer record and, for a
// check order when the store records checks, the check; an order another
// node left half-way is completed first.  A confirmed build that cannot
// take an invoice number (a damaged or unwritable counter) or write its
// entry records nothing and tells the caller.
//
// The order changes only in what the call's later documents repeat: the
// amounts kept for the call (a price break that cannot be worked out shows
// the last one) and, once a credit-card order is recorded, the mark that its
// number is printed with dashes.
DocumentsBuilt build_documents(Order& order, DocumentPass pass);
