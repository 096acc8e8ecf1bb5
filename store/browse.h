// Browsing a category: its items a page at a time, with the item prompt at
// the foot of every page.
#pragma once

#include "call/catalog.h"
#include "store/page_lines.h"

// Lists the category whose number is in door_input_buffer, or the one listed
// last when the answer holds no number above 0.  Returns when the caller
// finishes the list.
void list_category();

// The number of the category listed last (0 before any).
long last_listed_category();

// The line of an item in a list: number, manufacturer, picture and
// description marks, description and price.  `record_count` decides which
// memo blocks count as a description.
PageLine item_line(long record, const CatalogItem& item, long record_count);

// The price right-aligned in 15 characters: the blanks in colour 15 (at
// least one), the number in colour 10; appended to `line`.
void append_price(PageLine& line, double price);
