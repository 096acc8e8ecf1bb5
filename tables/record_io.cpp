// Reading, writing and appending records.
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/file_lock.h"
#include "tables/table_handle.h"

namespace {

bool in_range(Table& t, long record) {
  if (record < 1) return false;
  if (record > t.count && !refresh_count(t)) return false;
  return record <= t.count;
}

// The stored bytes of a record.  Reads that go forward one record at a time
// are served from a window read ahead; any other read goes to the file, so a
// record read again (after record_lock(), say) is always fresh.
const unsigned char* record_bytes(Table& t, long record) {
  const long length = t.layout.record_length;
  if (record > t.disk_count)  // bulk: still in the buffer
    return reinterpret_cast<const unsigned char*>(t.pending.data()) + (record - t.disk_count - 1) * length;

  bool sequential = record == t.last_read + 1;
  t.last_read = record;
  if (sequential && record >= t.window_first && record < t.window_first + t.window_records)
    return reinterpret_cast<const unsigned char*>(t.window.data()) + (record - t.window_first) * length;

  long wanted = 1;
  if (sequential) wanted = std::max<long>(1, static_cast<long>(kReadAheadBytes) / length);
  wanted = std::min(wanted, t.disk_count - record + 1);
  t.window.resize(static_cast<size_t>(wanted * length));
  ssize_t got = read_some(t.fd, t.window.data(), t.window.size(), t.record_offset(record));
  t.window_first = record;
  t.window_records = got > 0 ? got / length : 0;
  if (t.window_records == 0) return nullptr;
  return reinterpret_cast<const unsigned char*>(t.window.data());
}

void mark_header_date(Table& t) {
  if (t.date_written) return;
  unsigned char date[3];
  header_date_today(date);
  if (write_exact(t.fd, date, sizeof date, 1)) t.date_written = true;
}

}  // namespace

int record_read(int handle, long record, void* structure) {
  Table* t = table_from_handle(handle);
  if (!t || !structure || !in_range(*t, record)) return -1;
  const unsigned char* bytes = record_bytes(*t, record);
  if (!bytes) return -1;
  decode_record(t->layout, bytes, structure);
  return bytes[0] == kRecordDeleted ? 1 : 0;
}

int record_write(int handle, long record, const void* structure) {
  Table* t = table_from_handle(handle);
  if (!t || !structure || !in_range(*t, record)) return -1;
  const size_t length = t->layout.record_length;
  if (record > t->disk_count) {  // bulk: still in the buffer
    auto* bytes = reinterpret_cast<unsigned char*>(t->pending.data()) + (record - t->disk_count - 1) * length;
    return encode_record(t->layout, structure, bytes) ? 0 : -1;
  }
  std::string bytes(length, ' ');
  auto* p = reinterpret_cast<unsigned char*>(bytes.data());
  if (!encode_record(t->layout, structure, p)) return -1;
  t->window_records = 0;
  // The deletion byte stays as it is in the file: only the fields are written.
  if (!write_exact(t->fd, p + 1, length - 1, t->record_offset(record) + 1)) return -1;
  if (t->mode == TableMode::Bulk) {
    t->header_dirty = true;
    return 0;
  }
  mark_header_date(*t);
  return ::fdatasync(t->fd) == 0 ? 0 : -1;
}

long record_append(int handle, const void* structure) {
  Table* t = table_from_handle(handle);
  if (!t) return -1;
  const size_t length = t->layout.record_length;
  std::string bytes(length, ' ');
  if (structure && !encode_record(t->layout, structure, reinterpret_cast<unsigned char*>(bytes.data()))) return -1;

  if (t->mode == TableMode::Bulk) {
    if (t->pending.empty()) t->pending.reserve(kBulkFlushBytes + length);
    t->pending += bytes;
    ++t->count;
    t->header_dirty = true;
    if (t->pending.size() >= kBulkFlushBytes && !flush_pending_records(*t)) return -1;
    return t->count;
  }

  // Appenders in other processes are kept out while the count is read and
  // advanced.  The record goes to disk past the counted ones first and the
  // header last, so a crash between the two leaves the count as it was: a
  // record is counted only once its bytes are there.
  bool locked_here = !t->holds_table_lock;
  if (locked_here && !lock_waiting(t->fd, kTableLockStart, kTableLockLength)) return -1;
  long record = -1;
  // A table archived and removed (or replaced) since it was opened takes no
  // more records: they would be lost with the old file.
  if (still_in_place(*t) && refresh_count(*t)) {
    bytes += static_cast<char>(kDbfEndMark);
    unsigned char head[7];
    header_date_today(head);
    put_le32(head + 3, static_cast<uint32_t>(t->count + 1));
    if (write_exact(t->fd, bytes.data(), bytes.size(), t->record_offset(t->count + 1)) &&
        ::fdatasync(t->fd) == 0 && write_exact(t->fd, head, sizeof head, 1) && ::fdatasync(t->fd) == 0) {
      record = ++t->count;
      t->layout.count = static_cast<uint32_t>(record);
      t->disk_count = record;
      t->date_written = true;
    }
  }
  if (locked_here) unlock_range(t->fd, kTableLockStart, kTableLockLength);
  return record;
}
