// Orders and quotes, in parts, each its own library using only the parts
// listed before it:
//
//   order/      the order in progress as one value (Order: payment, shipping,
//               card, check and bank, the customer record, the cart lines,
//               the amounts kept for the call), and the answer prompts every
//               order step shares
//   records/    what an order changes on disk besides its documents: the
//               customer file QMART.USE, the checks table, the stock, the
//               invoice counter; and the system log's lines for orders and
//               checks recorded
//   journal/    the order journal: a confirmed order written whole before
//               any of its effects, the effects applied so they can be
//               applied again, and orders a stopped node left completed by
//               the next (the operator tool uses it too)
//   payment/    card numbers and check details as the caller types them, and
//               the rules they must pass
//   documents/  invoices, quotes and archive copies from the templates, the
//               purchase note, and a confirmed order recorded through the
//               journal
//   dialogues/  the screens that lead a caller from the cart to an order or
//               a quote
//
// May use call/, rules/, door/, settings/, tables/ and platform/; never the
// store (its screens come in as StoreScreens) or the program above.
#pragma once

#include "ordering/dialogues/order_dialogue.h"
