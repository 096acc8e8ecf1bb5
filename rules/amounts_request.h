// One amount asked for by a document template token: which amounts are
// recomputed for it, which rule files are read (from the store's directory,
// each time, so an edited file counts at once) and what the store must say on
// its local console when one cannot be read.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rules/amounts.h"

enum class AmountToken {
  sub_total,  // @SUB_TOTAL@
  price_break,  // @BREAK@
  tax,        // @TAX@
  vtax,       // @VTAX@
  gst,        // @GST@
  pst,        // @PST@
  shipping,   // @SHIPPING@
  handling,   // @HANDLING@
  total,      // @TOTAL@
};

struct AmountInputs {
  std::span<const AmountItem> items;  // the used cart slots, in slot order
  AmountSettings settings;
  OrderFacts facts;
  std::string store_dir;  // where QMART.STD, .WGT and .PNT live; empty: here
};

struct AmountAnswer {
  double value = 0;          // the amount to print
  bool remove_line = false;  // @BREAK@ with no break: drop the whole line
  // Texts for the local console (never the caller), in order.
  std::vector<std::string_view> local_messages;
  bool pause_after_messages = false;  // QMART.STD unreadable: wait 5 seconds
};

// Recomputes what the token needs into `amounts` and gives its value.
AmountAnswer request_amount(AmountToken token, Amounts& amounts, const AmountInputs& inputs);
