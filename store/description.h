// An item's extended description (the memo DBTEXT), shown over the middle of
// the list page; the list rows it covered are written again afterwards.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "call/catalog.h"
#include "store/page_lines.h"

// Asks for an item number and shows its description over `page`, drawn
// again afterwards.  Leaves door_input_buffer empty.
void view_description(Catalog& catalog, const ListPage& page);

// The description buffer: the memo text cut to fit 2000 bytes with its NUL;
// text of at most one character becomes the item's one-line description
// (trailing blanks removed) and ",\nSorry no detailed information available".
std::string description_text(std::string_view memo, std::string_view nomencla);

// The first `rows` screen rows of a text read as text-file lines of at most
// 79 characters: a longer line continues on the next row.
std::vector<std::string> description_rows(std::string_view text, size_t rows);
