// The invoice counter INV\QMART.CNT: one decimal number, no line end, the
// number the next confirmed order gets.  It is read and advanced only under
// its lock (INV\QMART.LCK), and the new value replaces the file atomically,
// so two nodes never take the same number and a crash never leaves the
// counter empty.  A confirmed order holds the same lock while it records
// itself (ordering/journal/), so orders are recorded one at a time.
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr std::string_view kInvoiceCounterFile = "INV\\QMART.CNT";
inline constexpr std::string_view kInvoiceCounterLockFile = "INV\\QMART.LCK";

// The number the counter's text holds, as the store always read it: leading
// blanks, an optional sign and digits (the first 14 characters of the first
// line); no digits reads 0.  False when the text is no number at all or the
// number cannot be counted on from (below 0 or at the 32-bit limit).
bool invoice_number_from_text(std::string_view text, int32_t& number);

// The number a preview shows: the counter's, or 1 when there is no counter.
// A damaged counter shows 0.
int32_t peek_invoice_number();

enum class InvoiceNumberTaken { taken, damaged, cannot_write };

// The counter's lock, held for the object's lifetime (waiting for another
// node to let go).  It makes INV\ when the store has none.
class CounterLock {
 public:
  CounterLock();
  ~CounterLock();
  CounterLock(const CounterLock&) = delete;
  CounterLock& operator=(const CounterLock&) = delete;
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

// For a holder of the lock: the number the counter gives now (1 when there
// is no counter).  `taken` when it can be counted on; a damaged counter, or
// one that is there but cannot be read, gives no number.
InvoiceNumberTaken read_invoice_counter(int32_t& number);

// For a holder of the lock: makes the counter give a number above `number`,
// leaving a counter that already does alone.  False when it cannot be
// written (or is damaged).
bool advance_invoice_counter_past(int32_t number);

// Takes the next invoice number and advances the counter, under the lock.  A
// missing counter gives 1 (and the file then holds 2).  A damaged counter is
// left alone and no number is taken.
InvoiceNumberTaken take_invoice_number(int32_t& number);
