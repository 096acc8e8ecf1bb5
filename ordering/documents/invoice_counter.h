// The invoice counter INV\QMART.CNT: one decimal number, no line end, the
// number the next confirmed order gets.  Taking a number is done under a lock
// (INV\QMART.LCK) and the new value replaces the file atomically, so two nodes
// never take the same number and a crash never leaves the counter empty.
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

// Takes the next invoice number for a confirmed order and advances the
// counter.  A missing counter gives 1 (and the file then holds 2).  A damaged
// counter is left alone and no number is taken.
InvoiceNumberTaken take_invoice_number(int32_t& number);
