// Table handles: creating, opening and closing tables, their layout, the
// record count and the locks.
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/binary_file.h"
#include "platform/dos_path.h"
#include "platform/file_lock.h"
#include "platform/temporary_files.h"
#include "tables/table_handle.h"

namespace {

// Slot i holds the table behind handle i + 1; a closed handle leaves a null slot in place, so the
// numbers of other open handles never shift.
std::vector<std::unique_ptr<Table>> g_tables;

// Reuses the first empty slot before growing the vector: with handles 1, 2 and 3 open and 2
// closed, the next open gets 2 again.
int add_table(std::unique_ptr<Table> t) {
  for (size_t i = 0; i < g_tables.size(); ++i) {
    if (!g_tables[i]) {
      g_tables[i] = std::move(t);
      return static_cast<int>(i) + 1;
    }
  }
  g_tables.push_back(std::move(t));
  return static_cast<int>(g_tables.size());
}

std::string with_extension(const char* name, const char* extension) {
  return std::string(name) + extension;
}

// A memo file of one header block whose first four bytes give 1 as the next free block, so the
// first memo goes right after the header.
std::string new_memo_file() {
  std::string block(kMemoBlockSize, '\0');
  put_le32(reinterpret_cast<unsigned char*>(block.data()), 1);
  block[16] = 0x03;
  return block;
}

// A header counting no records followed directly by the end mark.
std::string new_table_file(const DbfLayout& layout) {
  std::string bytes = build_dbf_header(layout, 0);
  bytes += static_cast<char>(kDbfEndMark);
  return bytes;
}

// Writes `bytes` as a new file at `path` unless a file is already there:
// the bytes go to a temporary file that is then linked into place, which
// fails harmlessly when another process got there first.
bool create_exclusively(const std::string& path, const std::string& bytes, unsigned mode) {
  std::string temp = temporary_path_for(path);
  // The explicit fchmod gives the file exactly `mode`, since open() filters the mode it creates
  // with through the umask.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return false;
  // The data is flushed before the link, so the name never leads to a half-written file.
  bool ok = ::fchmod(fd, mode) == 0 && write_exact(fd, bytes.data(), bytes.size(), 0) &&
            ::fsync(fd) == 0;
  ::close(fd);
  // EEXIST keeps `ok` true, so an existing file counts as success and is left untouched; the
  // temporary name is removed in every case once it was opened.
  if (ok && ::link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST) ok = false;
  ::unlink(temp.c_str());
  return ok;
}

off_t file_size(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 ? st.st_size : -1;
}

// The number of records the file really holds, up to what the header says.
long records_present(const DbfLayout& layout, off_t size) {
  // A failed fstat gives -1 and so 0 records. Example: header 162, record length 50, size 1163
  // gives (1163 - 162) / 50 = 20 whole records, and the header's count caps it; a partly written
  // last record is not counted.
  if (size < layout.header_length) return 0;
  off_t whole = (size - layout.header_length) / layout.record_length;
  return static_cast<long>(std::min<off_t>(whole, layout.count));
}

void open_memo_file(Table& t, const char* name) {
  std::string path = dos_path(with_extension(name, ".DBT"));
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  // A memo file that cannot be opened for writing is still opened for reading.
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;  // the table stays usable; its memo operations fail
  t.memo.fd = fd;
  unsigned char head[4];
  // An unreadable header gives 1, and the file size below still keeps used blocks out.
  uint32_t next = read_exact(fd, head, 4, 0) ? get_le32(head) : 1;
  off_t size = file_size(fd);
  // Never hand out a block that already holds data, whatever the header says.
  uint32_t end_block = static_cast<uint32_t>((size + kMemoBlockSize - 1) / kMemoBlockSize);
  t.memo.next_free = std::max<uint32_t>({next, end_block, 1});
}

}  // namespace

Table* table_from_handle(int handle) {
  // Also yields null for a closed handle, whose slot is empty.
  if (handle < 1 || handle > static_cast<int>(g_tables.size())) return nullptr;
  return g_tables[handle - 1].get();
}

int table_create(const char* name, int field_count, const FieldDef* fields) {
  DbfLayout layout;
  if (!name || !*name || !layout_from_definitions(field_count, fields, &layout)) return -1;
  // The memo file is written before the table, so a failure on the .DBF leaves the new memo file
  // in place.
  if (layout.has_memo_field && !replace_file_atomically(with_extension(name, ".DBT"), new_memo_file()))
    return -1;
  return replace_file_atomically(with_extension(name, ".DBF"), new_table_file(layout)) ? 0 : -1;
}

int table_create_if_missing(const char* name, int field_count, const FieldDef* fields, unsigned mode) {
  DbfLayout layout;
  if (!name || !*name || !layout_from_definitions(field_count, fields, &layout)) return -1;
  if (layout.has_memo_field &&
      !create_exclusively(dos_path(with_extension(name, ".DBT")), new_memo_file(), mode))
    return -1;
  return create_exclusively(dos_path(with_extension(name, ".DBF")), new_table_file(layout), mode) ? 0 : -1;
}

int table_open(const char* name, TableMode mode) {
  if (!name || !*name) return -1;
  std::string path = dos_path(with_extension(name, ".DBF"));
  // Falls back to read-only, so read-only tables still open; writes through such a handle fail.
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;

  auto t = std::make_unique<Table>();
  t->fd = fd;
  t->path = path;
  t->mode = mode;
  unsigned char head[kDbfHeaderSize];
  std::string header;
  bool ok = read_exact(fd, head, sizeof head, 0);
  if (ok) {
    // Bytes 8 and 9 give the full header length, little-endian; the whole header is then read
    // again at that length.
    header.resize(head[8] | head[9] << 8);
    ssize_t got = read_some(fd, header.data(), header.size(), 0);
    ok = got >= kDbfHeaderSize &&
         parse_dbf_header(reinterpret_cast<const unsigned char*>(header.data()), static_cast<size_t>(got), &t->layout);
  }
  if (!ok) {
    ::close(fd);
    return -1;
  }
  // Both counts come from the records the file really holds, not from the header alone.
  t->count = t->disk_count = records_present(t->layout, file_size(fd));
  // The memo file is looked for when a field is of type M or the version byte's high bit is set;
  // its absence does not fail the open.
  if (t->layout.has_memo_field || (t->layout.version & 0x80)) open_memo_file(*t, name);
  return add_table(std::move(t));
}

int table_open_again(int handle) {
  Table* t = table_from_handle(handle);
  // The copy takes `count` as its disk count, so a bulk handle, whose buffered records are not yet
  // in the file, is refused.
  if (!t || t->mode != TableMode::Shared) return -1;
  auto again = std::make_unique<Table>();
  again->fd = reopen_descriptor(t->fd);
  if (again->fd < 0) return -1;
  if (t->memo.fd >= 0) {
    again->memo.fd = reopen_descriptor(t->memo.fd);
    if (again->memo.fd < 0) {
      ::close(again->fd);
      return -1;
    }
    again->memo.next_free = t->memo.next_free;
  }
  again->path = t->path;
  again->layout = t->layout;
  // The new handle is in shared mode with an empty read window, so its first read goes to the
  // file.
  again->count = again->disk_count = t->count;
  return add_table(std::move(again));
}

int table_close(int handle) {
  Table* t = table_from_handle(handle);
  if (!t) return -1;
  // Buffered records and memos go out before the header that counts them.
  bool ok = flush_pending_records(*t) && flush_pending_memos(*t);
  if (ok && t->header_dirty) {
    unsigned char end = kDbfEndMark;
    unsigned char head[7];
    header_date_today(head);
    put_le32(head + 3, static_cast<uint32_t>(t->count));
    // The end mark follows the last counted record; the date and count fill header bytes 1 to 7.
    ok = write_exact(t->fd, &end, 1, t->record_offset(t->count + 1)) &&
         write_exact(t->fd, head, sizeof head, 1);
  }
  if (ok && t->memo.dirty) {
    unsigned char next[4];
    put_le32(next, t->memo.next_free);
    ok = write_exact(t->memo.fd, next, sizeof next, 0);
  }
  // Even after a failure the descriptors are closed and the slot emptied, so the handle is invalid
  // afterwards.
  if (t->mode == TableMode::Bulk && (t->header_dirty || t->memo.dirty)) {
    // One flush for the whole build, so the finished catalog survives a crash.
    // All of the file, its times too: whoever installs the files flushes them
    // again, and that then finds nothing left to write.
    if (::fsync(t->fd) != 0) ok = false;
    if (t->memo.fd >= 0 && ::fsync(t->memo.fd) != 0) ok = false;
  }
  if (t->memo.fd >= 0) ::close(t->memo.fd);
  ::close(t->fd);
  g_tables[handle - 1].reset();
  return ok ? 0 : -1;
}

bool still_in_place(const Table& t) {
  struct stat named, open_file;
  // Matching device and inode show that the name still leads to the open file; a removed or
  // renamed-over file, or a failed stat, gives false.
  return ::stat(t.path.c_str(), &named) == 0 && ::fstat(t.fd, &open_file) == 0 &&
         named.st_dev == open_file.st_dev && named.st_ino == open_file.st_ino;
}

bool refresh_count(Table& t) {
  // A bulk handle is the only writer, so its in-memory count stands and the header on disk stays
  // stale until close.
  if (t.mode == TableMode::Bulk) return true;
  unsigned char head[8];
  if (!read_exact(t.fd, head, sizeof head, 0)) return false;
  t.layout.count = get_le32(head + 4);
  // The header's count is taken at offset 4, and the result is capped by the records whose bytes
  // are really in the file.
  t.count = t.disk_count = records_present(t.layout, file_size(t.fd));
  return true;
}

bool flush_pending_records(Table& t) {
  if (t.pending.empty()) return true;
  // The buffer follows the last record already in the file; on a failed write it is kept, and
  // disk_count is unchanged.
  if (!write_exact(t.fd, t.pending.data(), t.pending.size(), t.record_offset(t.disk_count + 1))) return false;
  t.disk_count = t.count;
  t.pending.clear();
  return true;
}

long table_count(int handle) {
  Table* t = table_from_handle(handle);
  if (!t || !refresh_count(*t)) return -1;
  return t->count;
}

int table_field_count(int handle) {
  Table* t = table_from_handle(handle);
  return t ? static_cast<int>(t->layout.fields.size()) : -1;
}

int table_field_info(int handle, int field, FieldDef* out) {
  Table* t = table_from_handle(handle);
  if (!t || !out || field < 0 || field >= static_cast<int>(t->layout.fields.size())) return -1;
  const DbfField& f = t->layout.fields[field];
  std::memcpy(out->name, f.name, sizeof out->name);
  out->type = f.type;
  out->length = static_cast<unsigned char>(f.length);
  out->decimals = static_cast<unsigned char>(f.decimals);
  return 0;
}

int table_field_index(int handle, const char* name) {
  Table* t = table_from_handle(handle);
  if (!t || !name) return -1;
  for (size_t i = 0; i < t->layout.fields.size(); ++i)
    if (::strcasecmp(t->layout.fields[i].name, name) == 0) return static_cast<int>(i);
  return -1;
}

long record_struct_size(int handle) {
  Table* t = table_from_handle(handle);
  return t ? t->layout.struct_size : -1;
}

long record_field_offset(int handle, int field) {
  Table* t = table_from_handle(handle);
  if (!t || field < 0 || field >= static_cast<int>(t->layout.fields.size())) return -1;
  return t->layout.fields[field].struct_offset;
}

int record_lock(int handle, long record) {
  Table* t = table_from_handle(handle);
  if (!t || record < 1) return -1;
  // The count is refreshed only for a record beyond the one known, to find records appended by
  // others.
  if (record > t->count && !refresh_count(*t)) return -1;
  if (record > t->count) return -1;
  if (!lock_waiting(t->fd, t->record_offset(record), t->layout.record_length)) return -1;
  t->window_records = 0;  // what follows must see the record as it is now
  return 0;
}

int record_unlock(int handle, long record) {
  Table* t = table_from_handle(handle);
  if (!t || record < 1) return -1;
  // The count is not checked here, so a lock can be released after the table shrank.
  return unlock_range(t->fd, t->record_offset(record), t->layout.record_length) ? 0 : -1;
}

int table_lock(int handle) {
  Table* t = table_from_handle(handle);
  if (!t || !lock_waiting(t->fd, kTableLockStart, kTableLockLength)) return -1;
  // record_append() sees this flag and appends under this lock instead of taking and releasing its
  // own.
  t->holds_table_lock = true;
  return 0;
}

int table_unlock(int handle) {
  Table* t = table_from_handle(handle);
  // Only a lock taken by table_lock() on this handle is released here.
  if (!t || !t->holds_table_lock) return -1;
  t->holds_table_lock = false;
  return unlock_range(t->fd, kTableLockStart, kTableLockLength) ? 0 : -1;
}
