/*
 * Compares an open table with kCatalogFields: the field count, the record struct size, then each
 * field's name, type, length and decimals in order. Any difference, or a field whose description
 * cannot be read, gives false.
 */
#include "tables/catalog_layout.h"

#include <cstring>

bool table_has_catalog_layout(int table) {
  if (table_field_count(table) != kCatalogFieldCount) return false;
  if (record_struct_size(table) != static_cast<long>(sizeof(CatalogRecord))) return false;
  for (int i = 0; i < kCatalogFieldCount; ++i) {
    FieldDef found{};
    if (table_field_info(table, i, &found) != 0) return false;
    const FieldDef& want = kCatalogFields[i];
    if (std::strcmp(found.name, want.name) != 0 || found.type != want.type ||
        found.length != want.length || found.decimals != want.decimals)
      return false;
  }
  return true;
}
