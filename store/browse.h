// Browsing a category: its items a page at a time, with the item prompt at
// the foot of every page.
#pragma once

// Lists the category whose number is in door_input_buffer, or the one listed
// last when the answer holds no number above 0.  Returns when the caller
// finishes the list.
void list_category();

// The number of the category listed last (0 before any).
long last_listed_category();
