/*
 * Reads and writes whole files named the DOS way, resolving each name through dos_path. Every
 * write opens, loops in write_all until all bytes are out, and closes, and a failure at any step
 * gives false. The private variants create files 0600 and narrow existing ones.
 * replace_file_atomically writes to a temporary file, flushes it and renames it over the target.
 * The slot helpers read and store fixed-width NUL-padded fields inside a record.
 */
#include "platform/binary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "platform/dos_path.h"
#include "platform/temporary_files.h"

namespace {

// write may take fewer bytes than asked, so the loop drops what was written and retries. EINTR is
// retried; any other error gives false.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Callers pass only O_TRUNC or O_APPEND; write-only and create are always added. A close error
// also counts as a failed write.
bool write_with_flags(std::string_view dos_name, std::string_view bytes, int flags, bool owner_only = false) {
  int fd = owner_only ? open_private_file(dos_name, flags | O_WRONLY | O_CREAT)
                      : open_dos_file(dos_name, flags | O_WRONLY | O_CREAT, 0644);
  if (fd < 0) return false;
  bool ok = write_all(fd, bytes);
  if (::close(fd) != 0) ok = false;
  return ok;
}

}  // namespace

// Gives an empty optional for a name that resolves to nothing or to a directory. The limit
// SIZE_MAX - 1 means the read runs to end of file.
std::optional<std::string> read_binary_file(std::string_view dos_name) {
  std::string path = dos_path(dos_name);
  if (path.empty()) return std::nullopt;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string data;
  bool ok = read_descriptor(fd, SIZE_MAX - 1, data);
  ::close(fd);
  if (!ok) return std::nullopt;
  return data;
}

// The check runs before each read, so reading stops only after the chunk that passes the limit.
// With limit 10 and a 100000-byte file, one 65536-byte read leaves 65536 bytes, which is more than
// 10, so it stops. Bytes are appended to whatever `out` already holds.
bool read_descriptor(int fd, size_t limit, std::string& out) {
  char buffer[65536];
  while (out.size() <= limit) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

bool write_binary_file(std::string_view dos_name, std::string_view bytes) {
  return write_with_flags(dos_name, bytes, O_TRUNC);
}

bool append_binary_file(std::string_view dos_name, std::string_view bytes) {
  return write_with_flags(dos_name, bytes, O_APPEND);
}

// An unresolvable name fails the way open does, with errno ENOENT. O_CLOEXEC keeps the descriptor
// out of programs started later.
int open_dos_file(std::string_view dos_name, int flags, unsigned mode) {
  std::string path = dos_path(dos_name);
  if (path.empty()) {
    errno = ENOENT;
    return -1;
  }
  return ::open(path.c_str(), flags | O_CLOEXEC, mode);
}

int open_private_file(std::string_view dos_name, int flags) {
  int fd = open_dos_file(dos_name, flags, 0600);
  if (fd < 0) return -1;
  // An existing file may be open to others: narrow it before anything private
  // goes in, and refuse it when that is not allowed (another user's file).
  struct stat st;
  // Fails when fstat fails, or when group or other bits are set and fchmod refuses. The 0600 mode
  // passed to open applies only to a file it creates.
  if (::fstat(fd, &st) != 0 || ((st.st_mode & 077) != 0 && ::fchmod(fd, 0600) != 0)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool write_private_file(std::string_view dos_name, std::string_view bytes, bool append) {
  return write_with_flags(dos_name, bytes, append ? O_APPEND : O_TRUNC, true);
}

bool replace_file_atomically(std::string_view dos_name, std::string_view bytes, unsigned mode) {
  std::string path = dos_path(dos_name);
  if (path.empty()) return false;
  std::string temp = temporary_path_for(path);
  // The temporary file sits beside the target, so the rename stays on one file system. The data is
  // fsynced before the rename, so the name never points at unflushed bytes. On any failure the
  // temporary file is removed and the original is untouched.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return false;
  ::fchmod(fd, mode);  // the umask must not widen or narrow what was asked for
  bool ok = write_all(fd, bytes) && ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

// Example: record "AB\0CD", offset 0, size 5 gives "AB". An offset at or past the end gives empty
// text, and substr clamps a slot that runs past the end.
std::string slot_text(std::string_view record, size_t offset, size_t size) {
  if (offset >= record.size()) return {};
  std::string_view slot = record.substr(offset, size);
  size_t nul = slot.find('\0');
  return std::string(nul == std::string_view::npos ? slot : slot.substr(0, nul));
}

void put_slot_text(std::string& record, size_t offset, size_t size, std::string_view text) {
  if (size == 0) return;
  if (record.size() < offset + size) record.resize(offset + size, '\0');
  // At most size - 1 bytes are copied, so the slot's last byte is always NUL. Size 4 with text
  // "HELLO" stores "HEL\0". The fill also clears what a longer earlier text left behind.
  size_t n = std::min(text.size(), size - 1);
  record.replace(offset, n, text.substr(0, n));
  std::fill(record.begin() + static_cast<long>(offset + n), record.begin() + static_cast<long>(offset + size), '\0');
}
