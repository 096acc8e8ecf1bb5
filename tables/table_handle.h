// The state behind a table handle, shared by the table, record and memo code.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "tables/dbf_layout.h"

constexpr int kMemoBlockSize = 512;
constexpr size_t kBulkFlushBytes = 1 << 20;   // bulk writes go out in pieces this big
constexpr size_t kReadAheadBytes = 64 << 10;  // sequential reads fetch this much at once

struct MemoFile {
  int fd = -1;
  uint32_t next_free = 1;       // bulk: the next block to hand out
  std::string pending;          // bulk: memo blocks not yet written
  uint32_t pending_first = 0;   // block number of pending's first byte
  bool dirty = false;           // bulk: the header needs writing at close
};

struct Table {
  int fd = -1;
  std::string path;             // as opened, to notice the file being removed or replaced
  TableMode mode = TableMode::Shared;
  DbfLayout layout;
  long count = 0;               // records, buffered ones included
  long disk_count = 0;          // bulk: records already in the file
  std::string pending;          // bulk: records disk_count + 1 .. count
  bool header_dirty = false;    // bulk: count, date and end mark to write at close
  bool date_written = false;    // shared: header date set since opening
  bool holds_table_lock = false;

  // Sequential reads are served from a window of records read at once.
  std::string window;
  long window_first = 0;
  long window_records = 0;
  long last_read = 0;

  MemoFile memo;

  off_t record_offset(long record) const {
    return layout.header_length + static_cast<off_t>(record - 1) * layout.record_length;
  }
};

// The table behind a handle, or null.
Table* table_from_handle(int handle);

// True while the table's name still leads to the file this handle has open.
bool still_in_place(const Table& t);

// Re-reads the record count from the file (shared mode); false on I/O failure.
bool refresh_count(Table& t);

// Writes bulk-buffered records to the file; false on I/O failure.
bool flush_pending_records(Table& t);
bool flush_pending_memos(Table& t);

// pread/pwrite of the whole range, retried on interruption and short counts.
bool read_exact(int fd, void* buffer, size_t size, off_t offset);
bool write_exact(int fd, const void* buffer, size_t size, off_t offset);
// Reads up to size bytes; the number read, or -1.
ssize_t read_some(int fd, void* buffer, size_t size, off_t offset);

// A new descriptor on the file `fd` has open (its own offset and locks), or -1.
int reopen_descriptor(int fd);

// A byte-range lock that waits up to kLockWaitMs for another holder.
bool lock_waiting(int fd, off_t start, off_t length, bool exclusive = true);

void put_le32(unsigned char* p, uint32_t v);
uint32_t get_le32(const unsigned char* p);
