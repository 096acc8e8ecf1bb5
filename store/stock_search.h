// The stock-number search of the item prompt: scans the whole table in
// record order for the first item whose stock number holds the text asked
// for, with a progress display; Ctrl-K stops it.  It only finds: the item
// prompt (store/item_prompt.h) acts on what was found.
#pragma once

#include "call/catalog.h"

struct StockSearch {
  enum class End {
    kFound,     // `record` is the first hit, shown on row 22
    kNothing,   // no text typed, or no item matched (the caller was told)
    kStopped,   // the caller stopped the scan with Ctrl-K
  };
  End end = End::kNothing;
  long record = 0;
};

// Asks for the stock number and scans `catalog` (open, as the list has it).
StockSearch search_stock_number(Catalog& catalog);
