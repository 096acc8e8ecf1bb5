// Filling the store's catalog record (tables/catalog_layout.h) as the
// converter builds it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "tables/catalog_layout.h"

// Every field empty: texts empty, numbers 0, a blank date and no memo.
void clear_catalog_record(CatalogRecord& record);

// Copies text into a field, cut to the field's width.
template <size_t N>
void put_text(char (&field)[N], std::string_view text) {
  size_t length = text.size() < N - 1 ? text.size() : N - 1;
  if (length > 0) std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

// True when the value can be stored in a numeric field of this width and
// decimals (finite, and its digits fit the width).
bool number_fits(double value, int width, int decimals);

// The name of the first numeric field of the record whose value cannot be
// stored, or nullptr when all fit.
const char* catalog_number_misfit(const CatalogRecord& record);
