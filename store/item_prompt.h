// The prompt at the foot of an item list or a search: view a description,
// download a picture, search by stock number, or mark an item for the cart.
// It is the one place that reads an item number and acts on it: an item the
// stock-number search found is marked here as if its number had been typed.
#pragma once

#include "call/catalog.h"
#include "store/page_lines.h"

// Under `page` (the list on the screen, drawn again after a description).
// Returns 0 when the list must start again from its category's first item,
// 1 otherwise; door_input_buffer then holds the answer that ended it.
int item_prompt(Catalog& catalog, const ListPage& page);

// 1 when `quantity` of item `record` can be supplied; 0 after telling the
// caller it cannot.
int check_stock(const Catalog& catalog, long record, long quantity);
