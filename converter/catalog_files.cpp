/*
 * Creates, opens and closes the QMART table and its index as a pair held in CatalogFiles, both
 * named by the base name staging + "/QMART". open_catalog rejects a table without the catalog
 * layout, or an index whose key length or type is not the catalog's, and closes whatever it had
 * opened. close_catalog closes the index, then the table, and resets both handles.
 */
#include "converter/catalog_files.h"

#include "converter/catalog_record.h"
#include "platform/dos_path.h"
#include "tables/tables.h"

namespace {

std::string catalog_name(const std::string& staging) { return staging + "/QMART"; }

}  // namespace

// This looks in the current directory, not in a staging directory.
bool catalog_exists() { return dos_exists("QMART.DBF"); }

CatalogCreate create_catalog(const std::string& staging) {
  const std::string name = catalog_name(staging);
  if (table_create(name.c_str(), kCatalogFieldCount, kCatalogFields) != 0) return CatalogCreate::TableFailed;
  // The index is made only after the table; if it fails, the table already exists.
  if (index_create(name.c_str(), kCatalogKeyLength, 'C', 1, kCatalogKeyExpression) != 0)
    return CatalogCreate::IndexFailed;
  return CatalogCreate::Created;
}

bool open_catalog(const std::string& staging, CatalogFiles& files, std::string& problem) {
  const std::string name = catalog_name(staging);
  files.table = table_open(name.c_str(), TableMode::Bulk);
  if (files.table < 0) {
    problem = "QMART.DBF cannot be opened";
    return false;
  }
  if (!table_has_catalog_layout(files.table)) {
    problem = "QMART.DBF is not a Quillmart catalog";
    close_catalog(files);
    return false;
  }
  files.index = index_open(name.c_str(), TableMode::Bulk);
  // The length and the type 'C' must match what create_catalog passes to index_create.
  if (files.index < 0 || index_key_length(files.index) != kCatalogKeyLength ||
      index_key_type(files.index) != 'C') {
    problem = "QMART.NDX is missing or is not the catalog's index";
    close_catalog(files);
    return false;
  }
  return true;
}

bool close_catalog(CatalogFiles& files) {
  bool ok = true;
  // Both are closed even when the first close fails, and either failure makes the result false.
  if (files.index >= 0 && index_close(files.index) != 0) ok = false;
  if (files.table >= 0 && table_close(files.table) != 0) ok = false;
  // With the handles back at -1, a second close does nothing.
  files = CatalogFiles{};
  return ok;
}
