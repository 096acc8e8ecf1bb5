// The catalog a call uses, taken at the start under the catalog lock
// (tables/catalog_set.h): the category list counted and loaded, the table and
// index opened and kept for the whole call, all from one catalog even while a
// new one is being moved into the store.  A catalog whose parts do not belong
// together (an index that disagrees with its table, categories with no
// items) is named on the sysop's screen and in the system log; a missing
// category list (a directory that is not a store) is a store fault
// (call/leave.h).
#pragma once

// Counts the categories (telling the caller "Can not open QMART.CAT file!!"
// when the list cannot be opened), loads them, keeps the catalog for the call
// and checks it.
void open_store_catalog();
