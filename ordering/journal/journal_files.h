// The order journal's files in the store directory: ORDER<n>.JNL for the
// confirmed order numbered n while its effects are applied, and ORDER<n>.BAD
// for an entry that could not be read (set aside for the sysop, so it stops
// nobody).  Every file is owner-only: entries hold card and bank data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ordering/journal/order_entry.h"

std::string journal_entry_name(int32_t number);

// The numbers of the entries in the store directory (names matched without
// regard to case), lowest first.
std::vector<int32_t> journal_entry_numbers();

// Writes the entry whole under a temporary name, flushes it to disk and
// renames it into place, so the entry is there whole or not at all.
bool write_journal_entry(const OrderEntry& entry);

// The entry's text; nothing when it cannot be read (or is far too large to
// be an entry).
std::optional<std::string> read_journal_entry(int32_t number);

// Appends the mark that an effect is complete.  It is not flushed: a mark
// that a machine's crash loses only makes that effect be applied again,
// which finds it complete.
bool mark_effect_done(int32_t number, Effect effect);

// Removes the entry of a complete order.
bool remove_journal_entry(int32_t number);

// Renames an entry that cannot be read to ORDER<n>.BAD.
bool set_journal_entry_aside(int32_t number);
