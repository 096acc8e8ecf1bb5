// The item prompt's picture download: asks for an item number and sends the
// item's picture from PIC\ through the download dialogue (store/download.h).
#pragma once

#include "call/catalog.h"

// Asks for an item number (any item of the open catalog) and sends its
// picture.  0 when the download dialogue ran (the list starts again), -1
// when there was nothing to send.  A number that names no item is refused.
int download_picture(const Catalog& catalog);
