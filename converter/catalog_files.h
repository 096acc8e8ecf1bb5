// QMART.DBF, QMART.DBT and QMART.NDX in the current directory: made anew, or
// opened to append to them.
#pragma once

#include <string>

struct CatalogFiles {
  int table = -1;
  int index = -1;
};

bool catalog_exists();

enum class CatalogCreate { Created, TableFailed, IndexFailed };

// Deletes the three files and creates an empty catalog table, its memo file
// and its index.
CatalogCreate create_catalog();

// Opens the catalog and its index for one writer.  False with a message in
// `problem` when they cannot be opened or are not a catalog.
bool open_catalog(CatalogFiles& files, std::string& problem);

// Closes both; false when what was written could not be completed on disk.
bool close_catalog(CatalogFiles& files);
