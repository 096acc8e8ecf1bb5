// What every part of a call uses, the layer under both the store (browsing,
// search, the cart screens) and ordering:
//
//   store_state.h    the store's settings (QMART.CNF) and the currency symbol,
//                    set once at start-up by the program
//   catalog.h        QMART.DBF and QMART.NDX as the store reads them
//   cart.h           the caller's cart
//   screen_file.h    screen files; title.h the title and the farewell logo
//   text_routines.h  small text routines; answer_number.h numbers in answers
//   call_files.h     the names of the files of one call (by node)
//   store_pause.h    a pause that keeps the door running
//   store_temporaries.h  temporary files of dead nodes, cleared
//   leave.h          the one orderly end of a call
//
// May use door/, settings/, tables/ and platform/; never the store, ordering
// or the program above them.
#pragma once

#include "call/answer_number.h"
#include "call/call_files.h"
#include "call/cart.h"
#include "call/catalog.h"
#include "call/leave.h"
#include "call/screen_file.h"
#include "call/store_pause.h"
#include "call/store_state.h"
#include "call/store_temporaries.h"
#include "call/text_routines.h"
#include "call/title.h"
