// The file steps that keep every check either in an uploaded and archived ZIP
// or in a checks table, whatever fails and whenever a store node appends.
//
// Store nodes append under the table's lock (tables/tables.h: table_lock,
// kTableLockStart/kTableLockLength).  The uploader holds that lock only for
// moments, never while it dials or uploads, so a node never waits long:
//  1. under the lock it takes a copy of the table, which is what the ZIP holds;
//  2. after the upload, under the lock again, checks that nodes appended since
//     step 1 are carried into the table the store uses next (the next batch
//     number), then the ZIP is archived durably (copy, flush, rename), then
//     the table is removed.  Nodes turn to the next batch's table only once
//     the ZIP is archived, so until then nothing but the carry writes there.
// Nothing is removed until what replaces it is safely on disk, and every step
// may be done again after a crash: checks already carried are recognised in
// the next table and not carried twice.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Reads the whole table at `path` under its lock.  False with `error` set
// when it cannot be opened, locked or read.
bool copy_table_locked(const std::string& path, std::string& bytes, std::string& error);

// Records in a table image (header count, bounded by what the bytes hold);
// -1 when the bytes are not a dBASE table.
long table_image_records(std::string_view bytes);

// Copies `from` to `to` through a temporary file beside `to`, flushed to disk
// before it is renamed into place.  An existing `to` is replaced.
bool archive_copy(const std::string& from, const std::string& to, std::string& error);

enum class RetireResult {
  removed,          // the table is gone; everything in it had been packed
  carried,          // later checks moved to `carried_to`, then the table went
  kept,             // the table could not be removed safely; it stays
};

// After the ZIP made from `packed` is uploaded: removes the table at `path`
// under its lock.  Records appended after `packed` was taken go first into
// the next batch's table in the same directory (see next_batch_base()),
// except those an earlier, interrupted retirement carried there already.
// `before_removal` (the archive copy) runs after the carry and before the
// table goes; when it fails (false, with `error` set) the table is kept.
RetireResult retire_table(const std::string& path, std::string_view packed, const std::string& archive_directory,
                          const std::string& merchant_id, std::string& carried_to, std::string& error,
                          const std::function<bool(std::string&)>& before_removal = {});

// The table name the store uses after `base_name` (month code, day code,
// batch n, merchant) is archived: the same day with the lowest batch whose
// ZIP is not in `archive_directory` and that is not `base_name` itself.
// Empty when `base_name` does not have that form.
std::string next_batch_base(const std::string& base_name, const std::string& merchant_id,
                            const std::string& archive_directory);
