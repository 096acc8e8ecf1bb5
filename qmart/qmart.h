// qmart, the program on top: start-up in its fixed order (store_start.h:
// the door, QMART.CNF, the categories and the catalog kept for the call
// (catalog_start.h), the orders a stopped node left in the order journal
// (journal_start.h), CK.DAT, the title, the customer record), the main menu
// (main_menu.h) and the currency symbol the start takes from the locale
// (currency.h).  It wires the store's screens into the
// order dialogues.  May use every library below it.
#pragma once

#include "qmart/catalog_start.h"
#include "qmart/currency.h"
#include "qmart/journal_start.h"
#include "qmart/main_menu.h"
#include "qmart/store_start.h"
