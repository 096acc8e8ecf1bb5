// Invoices, quotes and archive copies, built from the operator's templates.
//
// Every build writes the call's three copies: INV\QTE_<node>.TXT (quote) and
// INV\INV_<node>.TXT (receipt) without colour codes, INV\INV_<node>.TMP (shown
// on screen) with them.  The final build of a confirmed order also takes the
// invoice number, appends the archive copy to INV\<n>.INV, lowers the stock
// and writes PURCHASE.<node>.  Files that hold card or bank data are created
// readable by their owner only.
#pragma once

#include <string>
#include <vector>

#include "ordering/order/order_cart.h"

// Template lines are read up to this many characters at a time.
inline constexpr size_t kTemplateLineLimit = 179;

// The build for the order state: a preview or quote, or with
// order_state.final_pass set the final build.  Clears final_pass.  A final
// build that cannot take an invoice number (a damaged or unwritable counter)
// records nothing, tells the caller, and sets order_state.order_method to 0.
void build_documents();

// The same for given cart lines.
void build_documents_for(const std::vector<OrderLine>& lines);

