// One confirmed order as the order journal holds it: everything its effects
// need, taken while the order lock is held, so the order can be completed
// by this node or, after a crash, by any other.
//
// An entry is a file of its own, ORDER<n>.JNL in the store directory (n is
// the invoice number).  Its text:
//
//   QUILLMART ORDER JOURNAL 1
//   <key> <length>          a field: its name, the length of its value in
//   <value>                 bytes, the value itself and a line end
//   ...
//   end                     the entry is whole from here on
//   done <effect>           appended as each effect is completed
//
// Values are bytes of any kind (the archive copy as it goes to disk, the
// customer record and the check record as stored).  The entry holds card and
// bank data where the archive copy prints them: it is created owner-only and
// removed as soon as the order is complete.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ordering/order/check_record.h"
#include "ordering/order/customer_record.h"

// What a confirmed order changes, in the order they are applied.
enum class Effect { counter, stock, archive, note, customer, check };
inline constexpr Effect kEffects[] = {Effect::counter, Effect::stock,    Effect::archive,
                                      Effect::note,    Effect::customer, Effect::check};
std::string_view effect_name(Effect effect);

// One ordered item and the change of its stock.
struct EntryLine {
  long record = 0;           // catalog record number
  int quantity = 0;          // units ordered
  double price = 0;          // quantity x unit price, as the documents print it
  std::string stock_number;  // STOCKNO of the record, to tell it is still the same item
  std::string before;        // QUANTITY before the order (as stored, six characters)
  std::string after;         // QUANTITY after it
};

struct OrderEntry {
  int32_t invoice_number = 0;
  std::string node;    // the node that took the order
  std::string caller;  // the caller's name from the drop file
  std::string date, time;
  int method = 0;  // PaymentMethod
  double total = 0;
  std::vector<EntryLine> lines;

  // The archive copy: appended at `archive_offset` of `archive_name`
  // (INV\<n>.INV); no name when the archive template could not be read.
  std::string archive_name;
  long archive_offset = 0;
  std::string archive_bytes;

  std::string note_name;  // PURCHASE.<node>
  std::string note_bytes;

  CustomerRecord customer;  // position 0: no customer record to write

  bool has_check = false;
  CheckRecord check{};           // completed as the checks table gets it
  std::string check_table;       // the table it goes to (DOS name, no extension)
  std::string checks_location;   // for the table of a later day or batch
  std::string merchant_id;
  std::string archive_directory; // where the uploader files sent tables

  std::set<Effect> done;  // effects completed, as the marks say
};

// The entry's text up to and including "end".
std::string entry_text(const OrderEntry& entry);

// The mark appended once an effect is complete.
std::string done_mark(Effect effect);

// Reads an entry.  False (with what is wrong in `problem`) for text that is
// not a whole entry: a torn mark after "end" is no fault, as the effect it
// would have marked is simply applied again.
bool read_entry(std::string_view text, OrderEntry& entry, std::string& problem);
