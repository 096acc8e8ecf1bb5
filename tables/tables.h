// dBASE III PLUS tables (.DBF), memo files (.DBT) and indexes (.NDX).
//
// The files are byte for byte what dBASE III PLUS writes, so dBASE programs and
// other readers open them.  Every operation returns -1 on failure; handles are
// small integers from 1; record numbers count from 1.  Names are DOS names
// without extension ("QMART", "inv\\A5012345"), found without regard to case;
// a new file takes the name as spelled, with the extension in upper case.
//
// Caller structures.  record_read() and record_write() copy a record to and
// from a caller's structure field by field, in field order, with no padding
// between fields (declare it `#pragma pack(push, 1)` or [[gnu::packed]] and
// check sizeof against record_struct_size()):
//
//   type C, length n   char[n + 1]  the n characters as stored, blanks kept, and a NUL;
//                                   written up to the first NUL, cut at n, blank-padded
//   type N             double       written like "%*.*lf" with the field's width and
//                                   decimals; a blank field reads as 0; a value that
//                                   does not fit the width (or is not finite) makes
//                                   record_write() fail and write nothing
//   type D             int32_t      the day number: the Julian day number of the date
//                                   (2451545 is 01/01/2000); 0 is the blank date (8 blanks);
//                                   a day outside the years 1-9999 makes record_write() fail
//   type M             int32_t      the memo's block number in the .DBT; 0 = no memo
//   type L             char         the stored character (T F Y N ? or blank); a NUL
//                                   is written as a blank
//
// Fields of other types (from later dBASE versions) are handled as type C.
// record_field_offset() gives each field's place in the structure, so a caller
// can also read tables whose layout it learns by name (table_field_index()).
//
// record_write() writes the fields only: a record's deletion mark stays as it is.
//
// Sharing.  A table opened with TableMode::Shared (the default) may be used by
// several processes at once.  Every write is on disk (written and flushed) when
// the call returns, and record_append() is safe against concurrent appenders.
// Reads see what others wrote: table_count() re-reads the header, a record
// read out of order (or again, or after record_lock()) comes from the file,
// and a run of records read in order is served from one read-ahead.  An
// index sees others' changes from its next index_seek()/index_top() on.
// TableMode::Bulk is for one process building files alone (the catalog
// converter): appends, record writes, memos and index pages are buffered in
// memory, and table_close()/index_close() complete the files (record count,
// date, end mark, memo header, index pages) and flush them to disk once.
// Another process sees a bulk writer's work only after the close.
//
// Locks are open-file-description byte-range locks (platform/file_lock.h), so
// they work between processes and between two handles of one process:
//   - record_lock() holds the record's bytes in the .DBF;
//   - table_lock() holds the header bytes kTableLockStart .. + kTableLockLength.
//     record_append() takes this same lock while it appends (re-reads the count,
//     writes the record and the end mark, then the new count).  A program that
//     must keep appenders out (the uploader packing the checks table) takes it
//     with table_lock(), or by path: lock_range(fd, kTableLockStart,
//     kTableLockLength, LockKind::Exclusive, ...).  An appender whose record
//     depends on its number (a check's TRANS_ID) holds table_lock() while it
//     reads table_count() and appends; record_append() then uses the lock
//     already held.
//
// Crashes.  In shared mode every change is ordered so that a process killed
// at any moment leaves sound files: an appended record is written before the
// count that makes it visible; a memo's blocks are written before the memo
// file's next-free block moves past them, and a memo is written before the
// record that names it (memo_write(), then record_append() with the
// structure), so a crash leaves at most unused blocks; an index change writes
// its changed pages to free pages at the end of the file and then switches
// the header's root to them in one write, so the index is the old one or the
// new one, never half of each.  Across files the caller orders the steps: the
// record first, then its key, so a key never names a record that is not
// there; a crash between the two leaves the newest records without keys,
// which a reader finds by comparing the index's entries with the count.
// Bulk mode completes its files only at close; a program that builds a set
// of files that must change together (the catalog) builds them under other
// names and moves them into place when all are closed (tables/catalog_set.h).
// Both wait up to kLockWaitMs for a holder to let go, then fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// ---- Limits and constants ------------------------------------------------

constexpr int kMaxFields = 255;
constexpr int kFieldNameMax = 10;          // characters, without the NUL
constexpr int kMemoTextMax = 30000;        // memo_read() gives at most this many
constexpr int kMemoBufferSize = kMemoTextMax + 1;
constexpr int kIndexKeyMax = 100;          // character key length
constexpr int kIndexKeyBufferSize = kIndexKeyMax + 1;
constexpr int kIndexExpressionMax = 128;

constexpr long kTableLockStart = 0;        // the .DBF header's first 32 bytes
constexpr long kTableLockLength = 32;
constexpr int kLockWaitMs = 10000;

// ---- Field definitions ----------------------------------------------------

// The 14-byte field definition given to table_create() and returned by
// table_field_info().  D, L and M fields always take lengths 8, 1 and 10.
struct FieldDef {
  char name[kFieldNameMax + 1];  // NUL-terminated; stored in upper case
  char type;                     // 'C', 'N', 'D', 'L' or 'M'
  unsigned char length;
  unsigned char decimals;
};
static_assert(sizeof(FieldDef) == 14, "field definitions are 14 bytes");

enum class TableMode { Shared, Bulk };

// ---- Tables ---------------------------------------------------------------

// Creates NAME.DBF (and NAME.DBT when a field is of type M), replacing any
// existing table of that name.  1 to 255 fields, within what dBASE III PLUS
// accepts: field names of a letter, then letters, digits or '_' (equal names
// are allowed); C up to 254 characters; N up to 19 with at most width - 2
// decimals; records of at most 4000 bytes.  Returns 0 or -1.
int table_create(const char* name, int field_count, const FieldDef* fields);

// Like table_create(), but leaves an existing table alone (returns 0 for it)
// and is safe when several processes race to create the same table: exactly
// one of them creates it and none truncates what another has appended.  `mode`
// gives the new files' permissions (0600 for a table of bank data).
int table_create_if_missing(const char* name, int field_count, const FieldDef* fields,
                            unsigned mode = 0644);

int table_open(const char* name, TableMode mode = TableMode::Shared);  // handle or -1
int table_close(int table);                                            // 0 or -1

// Another shared handle on the very files `table` has open (table and memo),
// with read positions of its own, even when their names have since been
// given to other files: a program that must keep using the catalog it
// started with while a new one is moved into place opens it once and takes
// handles from that.  Handle or -1.
int table_open_again(int table);

// Number of records, deleted ones included.  Re-reads the header in shared
// mode, so records appended by other processes are counted.
long table_count(int table);

// Layout, for callers that find fields by name.  Field indexes count from 0.
int table_field_count(int table);
int table_field_info(int table, int field, FieldDef* out);  // 0 or -1
int table_field_index(int table, const char* name);         // case ignored; -1 if none
long record_struct_size(int table);                         // bytes of the caller structure
long record_field_offset(int table, int field);             // place of the field in it

// ---- Records ----------------------------------------------------------------

// 1 when the record carries the deletion mark, 0 when live, -1 out of range.
// The structure is filled in both the live and the deleted case.
int record_read(int table, long record, void* structure);
int record_write(int table, long record, const void* structure);  // 0 or -1

// Appends a record holding `structure` (copied as record_write() copies it;
// null appends a blank record to be filled by record_write()) and returns its
// number.  A value that does not fit appends nothing.  In shared mode the
// record's bytes are on disk before the header counts it, so a crash leaves
// either no record or the whole one: a record that must never be seen blank
// (a check) is appended with its structure, never blank and filled later.
// In shared mode it fails when the table's file was removed or replaced since
// it was opened (the uploader archived it): open the table again, creating it
// when missing, and append there.
long record_append(int table, const void* structure = nullptr);

int record_lock(int table, long record);    // 0 or -1
int record_unlock(int table, long record);  // 0 or -1
int table_lock(int table);                  // 0 or -1
int table_unlock(int table);                // 0 or -1

// Typed access to a field inside a caller structure (offset from
// record_field_offset()); the structure need not be aligned.
inline double record_get_number(const void* structure, long offset) {
  double v;
  std::memcpy(&v, static_cast<const char*>(structure) + offset, sizeof v);
  return v;
}
inline int32_t record_get_int32(const void* structure, long offset) {
  int32_t v;
  std::memcpy(&v, static_cast<const char*>(structure) + offset, sizeof v);
  return v;
}
inline const char* record_get_text(const void* structure, long offset) {
  return static_cast<const char*>(structure) + offset;
}
inline void record_put_number(void* structure, long offset, double v) {
  std::memcpy(static_cast<char*>(structure) + offset, &v, sizeof v);
}
inline void record_put_int32(void* structure, long offset, int32_t v) {
  std::memcpy(static_cast<char*>(structure) + offset, &v, sizeof v);
}

// ---- Memos ------------------------------------------------------------------

// Reads the memo at `block` into `buffer` (of `buffer_size` bytes, normally
// kMemoBufferSize): the text up to its end mark, at most kMemoTextMax
// characters and at most buffer_size - 1, NUL-terminated.  Block 0 is "no memo"
// and gives empty text.  Returns the text's length, or -1 (bad handle, no memo
// file, block outside the file).
long memo_read(int table, long block, char* buffer, size_t buffer_size);

// Appends `text` as a new memo and stores its block number as an int32_t at
// `block_slot` (for example the M field of a caller structure, which may be
// unaligned).  Empty text writes nothing and leaves the slot alone.  A text
// holding the end mark byte 0x1A is stored up to that byte.  Returns 0 or -1.
int memo_write(int table, void* block_slot, const char* text);

// ---- Indexes ------------------------------------------------------------------

// Character keys are given as NUL-terminated texts, cut or blank-padded to the
// key length, and compare bytewise over the key length.  Numeric and date
// indexes (key type 'N' or 'D') hold 8-byte numbers (dates as day numbers)
// and use the *_number operations.  Equal keys are kept in record order.
//
// Key buffers receive the entry's key: for a character index the key length's
// bytes and a NUL (kIndexKeyBufferSize always suffices); for a numeric index the
// 8 bytes of the double, then a NUL.  A null key buffer is allowed.

// Creates NAME.NDX (replacing an existing one): key length 1-100 (ignored for
// numeric keys, which take 8), key type 'C', 'N' or 'D', duplicates 1 to allow
// equal keys (0: unique), key expression text up to 128 characters.
int index_create(const char* name, int key_length, char key_type, int duplicates,
                 const char* expression);

int index_open(const char* name, TableMode mode = TableMode::Shared);  // handle or -1
int index_close(int index);                                            // 0 or -1

// Another shared handle on the very file `index` has open, with a walk
// position of its own (see table_open_again()).  Handle or -1.
int index_open_again(int index);

// Record number of the first entry whose key equals or follows `key`; the walk
// position moves there (index_next() continues from it).  -1 when no entry does.
long index_seek(int index, const char* key, char* key_buffer = nullptr);
long index_seek_number(int index, double key, char* key_buffer = nullptr);

// First entry / following / preceding entry; -1 at either end (or when there
// is no position to move from).
long index_top(int index, char* key_buffer);
long index_next(int index, char* key_buffer);
long index_prev(int index, char* key_buffer);

// Adds an entry.  -1 when a unique index already holds the key, or on failure.
int index_add_key(int index, const char* key, long record);
int index_add_number(int index, double key, long record);

// Moves a record's entry from old_key to new_key.  -1 when there is no entry
// (old_key, record), or when a unique index already holds new_key.
int index_replace_key(int index, const char* old_key, const char* new_key, long record);
int index_replace_number(int index, double old_key, double new_key, long record);

// What the index holds: key length, key type ('C' or 'N'), unique flag,
// expression (into a buffer of at least kIndexExpressionMax + 1 bytes).
int index_key_length(int index);
char index_key_type(int index);
int index_is_unique(int index);
int index_expression(int index, char* buffer);

// ---- Dates ------------------------------------------------------------------

// The day number of "MM/DD/YY" (1900 + YY) or "MM/DD/YYYY"; blank or empty
// text gives 0, the blank date.  -1 for anything else, an impossible date included.
long date_to_day(const char* text);

// The calendar date of a day number; false for 0 (blank) and negative numbers.
bool day_to_date(long day, int* year, int* month, int* day_of_month);
