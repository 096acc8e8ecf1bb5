// QMART.DBF, QMART.DBT and QMART.NDX as 2qmart builds them: in a staging
// directory beside the catalog in use (tables/catalog_set.h), made anew or
// copied from the current catalog to append to, and moved into place with
// QMART.CAT as a set once all four are complete.
#pragma once

#include <string>

struct CatalogFiles {
  int table = -1;
  int index = -1;
};

// True when the current directory holds a catalog (QMART.DBF).
bool catalog_exists();

enum class CatalogCreate { Created, TableFailed, IndexFailed };

// Creates an empty catalog table, its memo file and its index in `staging`.
CatalogCreate create_catalog(const std::string& staging);

// Opens the catalog in `staging` and its index for one writer.  False with
// a message in `problem` when they cannot be opened or are not a catalog.
bool open_catalog(const std::string& staging, CatalogFiles& files, std::string& problem);

// Closes both; false when what was written could not be completed on disk.
bool close_catalog(CatalogFiles& files);
