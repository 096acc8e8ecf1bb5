/*
 * Keeps a dBASE checks table consistent between the store nodes that append to it and the uploader
 * that copies, uploads, archives and removes it. copy_table_locked takes the image that gets
 * packed. After the upload, retire_table locks the table again and checks that it is that image
 * plus appended records. It carries those records into the next batch's table through
 * carry_records or append_to_table, runs the caller's before_removal step, and only then unlinks
 * it. Each new file is written to a temporary path, flushed, then linked or renamed into place,
 * and its directory synced.
 */
#include "uploader/upload_table.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/dos_path.h"
#include "platform/file_lock.h"
#include "platform/temporary_files.h"
#include "tables/tables.h"

namespace {

constexpr size_t kHeaderFixed = 32;
constexpr char kEndOfFile = 0x1A;
// Checks carry bank account numbers: tables and archives are the owner's alone,
// as the store creates its tables.
constexpr mode_t kPrivateMode = 0600;

// records is the header count capped by the whole records that fit after the header;
// trans_id_offset counts the leading deletion-flag byte.
struct TableShape {
  size_t header_length = 0;
  size_t record_length = 0;
  long records = 0;         // as the bytes hold them
  long trans_id_offset = -1;  // TRANS_ID inside a record, or -1
  int trans_id_width = 0;
};

// Little-endian: bytes 05 00 00 00 give 5.
uint32_t get_u32(std::string_view b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

void put_u32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

bool table_shape(std::string_view b, TableShape& shape) {
  if (b.size() < kHeaderFixed) return false;
  shape.header_length = static_cast<uint8_t>(b[8]) | static_cast<uint8_t>(b[9]) << 8;
  shape.record_length = static_cast<uint8_t>(b[10]) | static_cast<uint8_t>(b[11]) << 8;
  // A record length of zero is refused before it could divide at the next step; the header must
  // hold at least one byte past the fixed part.
  if (shape.header_length < kHeaderFixed + 1 || shape.record_length < 1 || shape.header_length > b.size()) return false;
  uint32_t stated = get_u32(b, 4);
  size_t room = (b.size() - shape.header_length) / shape.record_length;
  // Header says 10, header_length 65, record_length 20, 246 bytes in all: room is (246-65)/20 = 9,
  // so 9 records count and the trailing byte is ignored.
  shape.records = static_cast<long>(std::min<size_t>(stated, room));
  // Field descriptors, 32 bytes each, up to the 0x0D terminator.
  size_t offset = 1;  // the deletion flag comes first
  // Each descriptor holds its name in its first 11 bytes and its width at +16; a field's offset is
  // 1 plus the widths before it.
  for (size_t at = kHeaderFixed; at + 32 <= shape.header_length && b[at] != 0x0D; at += 32) {
    std::string name(b.substr(at, 11).data(), ::strnlen(b.substr(at, 11).data(), 11));
    size_t width = static_cast<uint8_t>(b[at + 16]);
    // A TRANS_ID that would run past the record is ignored; when several fit, the last one wins.
    if (name == "TRANS_ID" && offset + width <= shape.record_length) {
      shape.trans_id_offset = static_cast<long>(offset);
      shape.trans_id_width = static_cast<int>(width);
    }
    offset += width;
  }
  return true;
}

// Writes record numbers into the TRANS_ID field of consecutive records.
void renumber(std::string& records, const TableShape& shape, long first_number) {
  if (shape.trans_id_offset < 0) return;
  // Only whole records are numbered; a trailing partial record is left as it is.
  for (size_t i = 0; (i + 1) * shape.record_length <= records.size(); ++i) {
    std::string number = std::to_string(first_number + static_cast<long>(i));
    // A number wider than the field is skipped, leaving the old value: width 3 from 998 writes 998
    // and 999, then skips 1000.
    if (static_cast<int>(number.size()) > shape.trans_id_width) continue;
    // Right-aligned with blanks: width 5 and number 42 give "   42".
    std::string field(static_cast<size_t>(shape.trans_id_width) - number.size(), ' ');
    field += number;
    records.replace(i * shape.record_length + static_cast<size_t>(shape.trans_id_offset), field.size(), field);
  }
}

bool write_all_at(int fd, std::string_view bytes, off_t at) {
  while (!bytes.empty()) {
    ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), at);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes ends the loop as a failure rather than retrying the same bytes.
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
    at += n;
  }
  return true;
}

bool read_all(int fd, std::string& bytes) {
  bytes.clear();
  char buffer[65536];
  off_t at = 0;
  for (;;) {
    // Reads at explicit offsets, so the descriptor's file position plays no part.
    ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    bytes.append(buffer, static_cast<size_t>(n));
    at += n;
  }
}

// "a/b" gives "a", "/x" gives "/", and "x" gives ".".
std::string directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Flushing the directory makes a created, renamed or removed name durable; failures are ignored.
void sync_directory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Opens a table and takes its lock, waiting as long as appenders do.  Makes
// sure the file locked is still the one at the path (the file could have been
// removed or replaced while this waited).  -1 with `error` on failure.
int open_locked(const std::string& path, std::string& error) {
  // Each round reopens the path, so a file replaced while this waited is taken afresh, up to five
  // times.
  for (int tries = 0; tries < 5; ++tries) {
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
      error = std::strerror(errno);
      return -1;
    }
    bool locked = false;
    // Tries the lock, then sleeps 50 ms through poll with no descriptors, until waited passes
    // kLockWaitMs.
    for (int waited = 0; waited <= kLockWaitMs; waited += 50) {
      if (lock_range(fd, kTableLockStart, kTableLockLength, LockKind::Exclusive, false)) {
        locked = true;
        break;
      }
      ::poll(nullptr, 0, 50);
    }
    if (!locked) {
      ::close(fd);
      error = "the table stays locked by another program";
      return -1;
    }
    // Comparing inode and device of the locked descriptor with what the path names now catches an
    // unlink or replacement before the lock was won; a path that is gone also retries.
    struct stat held, now;
    if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &now) == 0 && held.st_ino == now.st_ino &&
        held.st_dev == now.st_dev)
      return fd;
    ::close(fd);  // replaced meanwhile: take the new one
  }
  error = "the table keeps changing";
  return -1;
}

void close_locked(int fd) {
  unlock_range(fd, kTableLockStart, kTableLockLength);
  ::close(fd);
}

// Two records hold the same check: equal bytes apart from TRANS_ID, which
// a carry numbers anew.
bool same_check(std::string_view a, std::string_view b, const TableShape& shape) {
  // With TRANS_ID at offset 10 and width 5, bytes 0-9 and 15 onward must match, while the number
  // between them may differ.
  if (shape.trans_id_offset < 0) return a == b;
  size_t from = static_cast<size_t>(shape.trans_id_offset), to = from + static_cast<size_t>(shape.trans_id_width);
  return a.substr(0, from) == b.substr(0, from) && a.substr(to) == b.substr(to);
}

// How many of `records` (whole records, in order) the table image already
// begins with: a carry that was done before a crash is not done again.
size_t carried_before(std::string_view table, const TableShape& shape, std::string_view records) {
  size_t length = shape.record_length;
  size_t have = static_cast<size_t>(shape.records);
  size_t count = 0;
  // Stops at the first difference or at either end: if the table already begins with 2 of 3
  // carried records, the result is 2 and only the third is appended.
  while (count < have && (count + 1) * length <= records.size() &&
         same_check(table.substr(shape.header_length + count * length, length), records.substr(count * length, length),
                    shape))
    ++count;
  return count;
}

// Appends records to an existing table (same record layout), under its lock.
bool append_to_table(const std::string& path, std::string records, const TableShape& from, std::string& error) {
  int fd = open_locked(path, error);
  if (fd < 0) return false;
  std::string bytes;
  TableShape shape;
  // Only the record lengths must agree; the header lengths may differ.
  bool ok = read_all(fd, bytes) && table_shape(bytes, shape) && shape.record_length == from.record_length;
  if (!ok) {
    error = "the next batch's table is not like this one";
    close_locked(fd);
    return false;
  }
  // Drops records an interrupted earlier carry already wrote.
  records.erase(0, carried_before(bytes, shape, records) * shape.record_length);
  if (records.empty()) {
    close_locked(fd);
    return true;
  }
  long count = static_cast<long>(get_u32(bytes, 4));
  if (count != shape.records) count = shape.records;  // trust only what is there
  // A table with 4 records numbers the new ones 5, 6 and so on.
  renumber(records, shape, count + 1);
  records.push_back(kEndOfFile);
  std::string header = bytes.substr(0, kHeaderFixed);
  // records.size() includes the end-of-file byte, which integer division drops: 2 records of 20
  // bytes plus 1 byte gives 41/20 = 2.
  put_u32(header, 4, static_cast<uint32_t>(count + static_cast<long>(records.size() / from.record_length)));
  off_t at = static_cast<off_t>(shape.header_length + static_cast<size_t>(count) * shape.record_length);
  // Records are written and flushed before the header count grows, so a crash in between leaves
  // the old count, and a later carry writes the same place again.
  ok = write_all_at(fd, records, at) && ::fsync(fd) == 0 && write_all_at(fd, header, 0) && ::fsync(fd) == 0;
  if (!ok) error = std::strerror(errno);
  close_locked(fd);
  return ok;
}

// Creates `path` holding the header of `source` and `records`, or appends
// to it when a store node created it first.
bool carry_records(const std::string& path, std::string_view source, std::string records, const TableShape& shape,
                   std::string& error) {
  // Each round appends when the table exists; otherwise it creates one, and an EEXIST from link
  // sends it back round to append.
  for (int tries = 0; tries < 3; ++tries) {
    if (::access(path.c_str(), F_OK) == 0) return append_to_table(path, records, shape, error);
    std::string image(source.substr(0, shape.header_length));
    long count = static_cast<long>(records.size() / shape.record_length);
    put_u32(image, 4, static_cast<uint32_t>(count));
    std::string renumbered = records;
    // A new table numbers its records from 1.
    renumber(renumbered, shape, 1);
    image += renumbered;
    image.push_back(kEndOfFile);
    std::string temp = temporary_path_for(path);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kPrivateMode);
    if (fd < 0) {
      error = std::strerror(errno);
      return false;
    }
    bool ok = write_all_at(fd, image, 0) && ::fsync(fd) == 0;
    ::close(fd);
    // link() never replaces: a table a node made meanwhile is appended to instead.
    int linked = ok ? ::link(temp.c_str(), path.c_str()) : -1;
    // Saved before unlink can overwrite errno.
    int link_errno = errno;
    ::unlink(temp.c_str());
    if (!ok) {
      error = std::strerror(link_errno);
      return false;
    }
    if (linked == 0) {
      sync_directory(directory_of(path));
      return true;
    }
    if (link_errno != EEXIST) {
      error = std::strerror(link_errno);
      return false;
    }
  }
  error = "the next batch's table keeps changing";
  return false;
}

}  // namespace

// The lock is held only while reading, so packing and sending work on the copy with the table
// unlocked.
bool copy_table_locked(const std::string& path, std::string& bytes, std::string& error) {
  int fd = open_locked(path, error);
  if (fd < 0) return false;
  bool ok = read_all(fd, bytes);
  if (!ok) error = std::strerror(errno);
  close_locked(fd);
  return ok;
}

long table_image_records(std::string_view bytes) {
  TableShape shape;
  return table_shape(bytes, shape) ? shape.records : -1;
}

// Unlike carry_records, rename replaces an existing `to`.
bool archive_copy(const std::string& from, const std::string& to, std::string& error) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    error = from + ": " + std::strerror(errno);
    return false;
  }
  std::string bytes;
  bool ok = read_all(in, bytes);
  ::close(in);
  if (!ok) {
    error = from + ": " + std::strerror(errno);
    return false;
  }
  std::string temp = temporary_path_for(to);
  int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kPrivateMode);
  if (out < 0) {
    error = to + ": " + std::strerror(errno);
    return false;
  }
  ok = write_all_at(out, bytes, 0) && ::fsync(out) == 0;
  // A failing close also counts as a failure, since write errors can be reported there.
  if (::close(out) != 0) ok = false;
  if (ok && ::rename(temp.c_str(), to.c_str()) != 0) ok = false;
  if (!ok) {
    error = to + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  sync_directory(directory_of(to));
  return true;
}

std::string next_batch_base(const std::string& base_name, const std::string& merchant_id,
                            const std::string& archive_directory) {
  // Needs two leading characters, at least one batch digit and the merchant ID at the end.
  if (merchant_id.empty() || base_name.size() < 3 + merchant_id.size()) return {};
  if (base_name.compare(base_name.size() - merchant_id.size(), merchant_id.size(), merchant_id) != 0) return {};
  // For base "XY3ID" and merchant "ID", the batch is "3"; candidates run "XY0ID", "XY1ID", ...
  // skipping "XY3ID".
  std::string batch = base_name.substr(2, base_name.size() - 2 - merchant_id.size());
  for (char c : batch)
    if (c < '0' || c > '9') return {};
  // Batches are tried from 0 upward without zero padding; after 100000 names whose ZIPs exist, the
  // result is empty.
  for (int n = 0; n < 100000; ++n) {
    std::string candidate = base_name.substr(0, 2) + std::to_string(n) + merchant_id;
    if (candidate == base_name) continue;
    if (!dos_exists(dos_path_in(archive_directory, candidate + ".ZIP"))) return candidate;
  }
  return {};
}

RetireResult retire_table(const std::string& path, std::string_view packed, const std::string& archive_directory,
                          const std::string& merchant_id, std::string& carried_to, std::string& error,
                          const std::function<bool(std::string&)>& before_removal) {
  // Set again only when appended records need a next-batch table.
  carried_to.clear();
  int fd = open_locked(path, error);
  if (fd < 0) return RetireResult::kept;
  std::string now;
  TableShape shape, packed_shape;
  // The table must keep the packed header and record lengths, hold at least as many records, and
  // begin with the packed records byte for byte.
  if (!read_all(fd, now) || !table_shape(now, shape) || !table_shape(packed, packed_shape) ||
      shape.header_length != packed_shape.header_length || shape.record_length != packed_shape.record_length ||
      shape.records < packed_shape.records ||
      now.compare(shape.header_length, static_cast<size_t>(packed_shape.records) * shape.record_length,
                  packed.substr(packed_shape.header_length,
                                static_cast<size_t>(packed_shape.records) * shape.record_length)) != 0) {
    // Not the table that was packed plus appended checks: leave it for the sysop.
    error = "the table changed in a way other than by appended checks";
    close_locked(fd);
    return RetireResult::kept;
  }

  RetireResult result = RetireResult::removed;
  // Records past the packed count were appended by nodes after the copy was taken.
  if (shape.records > packed_shape.records) {
    // ".../XY3ID.DBF" gives "XY3ID".
    std::string base = path.substr(path.rfind('/') + 1);
    base = base.substr(0, base.rfind('.'));
    std::string next = next_batch_base(base, merchant_id, archive_directory);
    if (next.empty()) {
      error = "no name for the next batch's table";
      close_locked(fd);
      return RetireResult::kept;
    }
    std::string dir = directory_of(path);
    carried_to = dos_path_in(dir, next + ".DBF");
    std::string later = now.substr(shape.header_length + static_cast<size_t>(packed_shape.records) * shape.record_length,
                                   static_cast<size_t>(shape.records - packed_shape.records) * shape.record_length);
    // The table stays locked through the carry, so no node appends between reading `later` and the
    // unlink.
    if (!carry_records(carried_to, now, later, shape, error)) {
      close_locked(fd);
      return RetireResult::kept;
    }
    result = RetireResult::carried;
  }
  // A failing before_removal keeps the table even after a carry; the next retirement finds those
  // records through carried_before and does not carry them twice.
  if (before_removal && !before_removal(error)) {
    close_locked(fd);
    return RetireResult::kept;
  }
  if (::unlink(path.c_str()) != 0) {
    error = std::strerror(errno);
    close_locked(fd);
    // Carried checks are now in both tables; the old one is whole and was
    // uploaded, so the sysop must remove it by hand before the next run.
    return RetireResult::kept;
  }
  sync_directory(directory_of(path));
  close_locked(fd);
  return result;
}
