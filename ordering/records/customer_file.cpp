/*
 * Keeps one fixed-size record per caller in a file shared by several nodes, with a header in slot
 * 1. A lookup holds a lock on the header's bytes for its whole search and any append, so only one
 * node adds a caller at a time. While it scans, it takes a shared lock on the records, so it waits
 * for saves, which lock the slot they write. Slot k starts at (k - 1) record sizes, and bytes 0
 * and 1 of a record hold its slot number.
 */
#include "ordering/records/customer_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/binary_file.h"
#include "platform/dos_path.h"
#include "platform/file_lock.h"

namespace {

// The header record is the only one whose bytes this lock covers, so it also
// serves as the lock that one node holds while it looks a caller up and
// perhaps appends him: appends never race.
constexpr off_t kAppendLockStart = 0;
// The loop in find_customer_in uses this length as the record size when it works out where a slot
// starts.
constexpr off_t kAppendLockLength = static_cast<off_t>(kCustomerRecordSize);

// Retries after EINTR and after short reads. End of file (a read of 0) counts as failure, so a
// slot past the end reads as missing.
bool read_exactly(int fd, std::string& out, size_t n, off_t at) {
  out.assign(n, '\0');
  size_t done = 0;
  while (done < n) {
    ssize_t got = ::pread(fd, out.data() + done, n - done, at + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

bool write_exactly(int fd, std::string_view bytes, off_t at) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = ::pwrite(fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

// A zero-filled record with only the marker in its caller-name slot.
std::string header_record() {
  std::string header(kCustomerRecordSize, '\0');
  put_slot_text(header, 2, 26, kCustomerFileMarker);
  return header;
}

void put_record_number(std::string& bytes, long position) {
  // Only the low 16 bits are stored, low byte first: position 300 gives the bytes 0x2C and 0x01.
  bytes[0] = static_cast<char>(position & 0xFF);
  bytes[1] = static_cast<char>((position >> 8) & 0xFF);
}

bool name_matches(const std::string& record, std::string_view user_name) {
  std::string caller = slot_text(record, 2, 26);
  // A prefix match: a stored "JOHN SMITH" answers the user name "JOHN", and an empty user name
  // matches the first caller record.
  return caller.compare(0, user_name.size(), user_name) == 0 && caller.size() >= user_name.size();
}

}  // namespace

bool ensure_customer_file_at(std::string_view dos_name) {
  // O_EXCL: when two nodes start at once, exactly one writes the header.  The
  // file holds callers' names, addresses and telephone numbers: owner-only.
  int fd = open_private_file(dos_name, O_RDWR | O_CREAT | O_EXCL);
  // EEXIST means the file was already there and counts as success; any other error is a failure to
  // create.
  if (fd < 0) return errno == EEXIST;
  // Takes the same range that a lookup locks first, so the header is written under the append
  // lock.
  RangeLock lock(fd, kAppendLockStart, kAppendLockLength);
  bool ok = write_exactly(fd, header_record(), 0);
  ::close(fd);
  return ok;
}

CustomerLookup find_customer_in(std::string_view dos_name, std::string_view user_name, CustomerRecord& record) {
  record.position = 0;
  std::string path = dos_path(dos_name);
  int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return CustomerLookup::cannot_open;

  RangeLock append_lock(fd, kAppendLockStart, kAppendLockLength);
  CustomerLookup result = CustomerLookup::cannot_add;
  struct stat st;
  if (append_lock.held() && ::fstat(fd, &st) == 0) {
    // Counts only whole records: a file of 5 records and 100 more bytes gives 5, so a new caller
    // goes in slot 6 at byte 1060, over the partial tail.
    long whole_records = static_cast<long>(st.st_size / static_cast<off_t>(kCustomerRecordSize));
    std::string bytes;
    {
      // Saves by other nodes hold their record's bytes; wait for them so no
      // record is read half written.
      RangeLock readers(fd, kAppendLockLength, 0, LockKind::Shared);
      for (long k = 2; k <= whole_records; ++k) {
        // A failed read ends the search, and the caller is then appended as new.
        if (!read_exactly(fd, bytes, kCustomerRecordSize, static_cast<off_t>(k - 1) * kAppendLockLength)) break;
        if (name_matches(bytes, user_name)) {
          record.bytes = bytes;
          record.position = k;
          result = CustomerLookup::found;
          break;
        }
      }
    }
    if (result != CustomerLookup::found) {
      // A file with no whole record first gets its header in slot 1, and the caller goes in slot
      // 2.
      long position = whole_records < 1 ? 2 : whole_records + 1;
      CustomerRecord fresh;
      put_record_number(fresh.bytes, position);
      put_slot_text(fresh.bytes, 2, 26, user_name);
      off_t at = static_cast<off_t>(position - 1) * kAppendLockLength;
      bool ok = true;
      if (whole_records < 1) ok = write_exactly(fd, header_record(), 0);  // an empty file gets its header
      RangeLock slot(fd, at, kAppendLockLength);
      // The new slot is written under its own lock while the append lock is still held; a failed
      // write leaves the result at cannot_add.
      if (ok && slot.held() && write_exactly(fd, fresh.bytes, at)) {
        fresh.position = position;
        record = fresh;
        result = CustomerLookup::added;
      }
    }
  }
  ::close(fd);
  return result;
}

CustomerSave save_customer_record_of_caller(std::string_view dos_name, const CustomerRecord& record) {
  // Position 0 means no lookup filled the record, and 1 is the header.
  if (record.position < 2) return CustomerSave::not_there;
  std::string path = dos_path(dos_name);
  int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return CustomerSave::failed;
  off_t at = static_cast<off_t>(record.position - 1) * static_cast<off_t>(kCustomerRecordSize);
  CustomerSave result = CustomerSave::failed;
  {
    RangeLock lock(fd, at, static_cast<off_t>(kCustomerRecordSize));
    std::string bytes;
    // A short read means the slot lies past the end, and a different name means the slot holds
    // someone else; both give not_there. A lock or write that fails gives failed.
    if (!lock.held()) {
      result = CustomerSave::failed;
    } else if (!read_exactly(fd, bytes, kCustomerRecordSize, at) ||
               slot_text(bytes, 2, 26) != slot_text(record.bytes, 2, 26)) {
      result = CustomerSave::not_there;
    } else if (write_exactly(fd, record.bytes, at)) {
      result = CustomerSave::saved;
    }
  }
  ::close(fd);
  return result;
}

bool save_customer_record_in(std::string_view dos_name, const CustomerRecord& record) {
  if (record.position < 2) return false;  // never the header
  std::string path = dos_path(dos_name);
  int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  off_t at = static_cast<off_t>(record.position - 1) * static_cast<off_t>(kCustomerRecordSize);
  bool ok = false;
  {
    RangeLock lock(fd, at, static_cast<off_t>(kCustomerRecordSize));
    // Unlike save_customer_record_of_caller, this writes without checking whose name the slot
    // holds.
    if (lock.held()) ok = write_exactly(fd, record.bytes, at);
  }
  ::close(fd);
  return ok;
}

