// The two catalog searches: by stock number (from the item prompt; stops at
// the first hit) and by text in the manufacturer and description (from the
// category screen; lists every hit a page at a time).  Both scan the whole
// table in record order with a progress display, and Ctrl-K ends them.
#pragma once

#include "call/catalog.h"

// Leaves the found item's number, or "Q", in door_input_buffer.
void search_stock_number(Catalog& catalog);

// Opens and closes the catalog itself.
void search_text();

// The progress marks of a table of `count` records: count x 0.1 ... x 0.9 cut
// to whole numbers, then count itself.
struct ProgressMarks {
  long marks[10];
};
ProgressMarks progress_marks(long count);
