// The store a caller walks through: the categories loaded at start-up
// (category_list.h) and the category screen (categories.h), an
// item list a page at a time (browse.h, item_lines.h) with the item prompt at
// its foot (item_prompt.h), the text search of the category screen
// (text_search.h) and the stock-number search of the item prompt
// (stock_search.h) with what they share (search_scan.h), an item's
// description (description.h, page_lines.h), the cart screens
// (cart_screens.h), the picture download (download_picture.h) and the
// download dialogue it shares with the main menu (download.h), which runs
// the store's transfer programs (transfer_program.h) for a file that stays
// where it belongs (picture_file.h).
//
// Calls run one way: categories -> browsing and the text search -> the item
// prompt -> the stock-number search, the description and the picture
// download.  The item prompt is the one place that reads an item number and
// acts on it; the searches only find.
//
// May use call/, door/, settings/, tables/ and platform/; never ordering or
// the program above.
#pragma once

#include "store/browse.h"
#include "store/cart_screens.h"
#include "store/categories.h"
#include "store/category_list.h"
#include "store/description.h"
#include "store/download.h"
#include "store/download_picture.h"
#include "store/picture_file.h"
#include "store/item_prompt.h"
#include "store/item_lines.h"
#include "store/search_scan.h"
#include "store/stock_search.h"
#include "store/text_search.h"
#include "store/transfer_program.h"
