// The text search of the category screen: every item whose manufacturer or
// description holds the text asked for, listed a page at a time as the whole
// table is scanned; Ctrl-K or A at a page's prompt stops it.  However it
// ends, the caller gets the item prompt (store/item_prompt.h) under the hits.
#pragma once

// Opens and closes the catalog itself.
void search_text();
