// The catalog as one set of files: QMART.DBF, its memo file QMART.DBT, its
// index QMART.NDX and the category list QMART.CAT only make sense together,
// so they are replaced together, and a reader never opens two of one catalog
// and two of another.
//
// A writer builds the four files in a staging directory beside the store's
// files ("QMART.new<pid>", a temporary name: see platform/temporary_files.h)
// and flushes them.  Then, holding the catalog lock exclusively, it renames
// the staging directory to QMART.SET: from that moment the new catalog is
// committed.  Still under the lock it renames each file of QMART.SET over the
// store's file of that name and removes the empty QMART.SET.  A writer killed
// before the commit leaves only a staging directory (the old catalog stays);
// one killed after it leaves QMART.SET, which whoever takes the lock next
// moves in before anything else: the renames are repeated only for the files
// still there, so finishing twice does no harm.
//
// A reader (qmart at the start of a call) holds the lock shared while it
// opens the table and index and reads the category list, after finishing a
// committed set if it finds one.  It keeps its descriptors for the whole call,
// so a catalog moved in meanwhile reaches the next call.
//
// The lock is a byte-range lock on QMART.LCK in the store directory, made
// when missing.  The store's file names and formats stay as they are.
#pragma once

#include <string>

inline constexpr const char* kCatalogSetFiles[] = {"QMART.DBF", "QMART.DBT", "QMART.NDX", "QMART.CAT"};
inline constexpr const char* kCatalogLockFile = "QMART.LCK";
inline constexpr const char* kCatalogSetCommitted = "QMART.SET";

// Makes an empty staging directory for a new catalog in `directory` and
// returns its path (empty with `error` set on failure).
std::string make_catalog_staging(const std::string& directory, std::string& error);

// Removes a staging directory and what was built in it (a build that failed).
void discard_catalog_staging(const std::string& staging);

// Copies the catalog files of `from_directory` (found without regard to
// case) into `staging`, flushed to disk: all four, or the three table files
// when the category list is to be written anew.  False with `error` when one
// is missing or cannot be copied.
bool copy_catalog_into(const std::string& from_directory, const std::string& staging, bool with_category_list,
                       std::string& error);

// Commits the complete set in `staging` (a staging directory inside
// `store_directory`) and moves it into place under the lock, as above.
// False with `error` when it could not be committed (the old catalog then
// stays in place and the staging directory is removed); once committed the
// set is moved in by this call or by the next one that takes the lock.
bool move_catalog_set_in(const std::string& staging, const std::string& store_directory, std::string& error);

// Holds the catalog lock shared for a reader, after finishing a committed set
// left by a writer that stopped.  When the lock cannot be had within a few
// seconds (or the lock file cannot be opened), held() is false and the reader
// goes on without it.
class CatalogReadLock {
 public:
  explicit CatalogReadLock(const std::string& store_directory);
  ~CatalogReadLock();
  CatalogReadLock(const CatalogReadLock&) = delete;
  CatalogReadLock& operator=(const CatalogReadLock&) = delete;

  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};
