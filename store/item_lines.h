// An item's line in a list page: what browsing and the searches write for
// each item, as parts of a PageLine.
#pragma once

#include "call/catalog.h"
#include "store/page_lines.h"

// The line of an item in a list: number, manufacturer, picture and
// description marks, description and price.  `record_count` decides which
// memo blocks count as a description.
PageLine item_line(long record, const CatalogItem& item, long record_count);

// The price right-aligned in 15 characters: the blanks in colour 15 (at
// least one), the number in colour 10; appended to `line`.
void append_price(PageLine& line, double price);
