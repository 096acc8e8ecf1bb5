// The store a caller walks through: the category screen (categories.h), an
// item list a page at a time (browse.h) with the item prompt at its foot
// (item_prompt.h), the two searches (search.h), an item's description
// (description.h, page_lines.h), the cart screens (cart_screens.h) and the
// picture download (download_picture.h).
//
// May use call/, door/, settings/, tables/ and platform/; never ordering or
// the program above.
#pragma once

#include "store/browse.h"
#include "store/cart_screens.h"
#include "store/categories.h"
#include "store/description.h"
#include "store/download_picture.h"
#include "store/item_prompt.h"
#include "store/search.h"
