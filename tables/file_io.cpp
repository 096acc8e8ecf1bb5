#include <errno.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "platform/file_lock.h"
#include "tables/table_handle.h"

bool read_exact(int fd, void* buffer, size_t size, off_t offset) {
  return read_some(fd, buffer, size, offset) == static_cast<ssize_t>(size);
}

ssize_t read_some(int fd, void* buffer, size_t size, off_t offset) {
  auto* p = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::pread(fd, p + done, size - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;  // end of file
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

bool write_exact(int fd, const void* buffer, size_t size, off_t offset) {
  const auto* p = static_cast<const char*>(buffer);
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::pwrite(fd, p + done, size - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// fcntl offers no time-out, so a busy range is retried every few milliseconds.
bool lock_waiting(int fd, off_t start, off_t length, bool exclusive) {
  LockKind kind = exclusive ? LockKind::Exclusive : LockKind::Shared;
  constexpr int kRetryMs = 5;
  for (int waited = 0;; waited += kRetryMs) {
    if (lock_range(fd, start, length, kind, false)) return true;
    if (errno != EAGAIN && errno != EACCES) return false;
    if (waited >= kLockWaitMs) return false;
    struct timespec pause = {0, kRetryMs * 1000000L};
    nanosleep(&pause, nullptr);
  }
}

void put_le32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

uint32_t get_le32(const unsigned char* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

int reopen_descriptor(int fd) {
  int access = ::fcntl(fd, F_GETFL);
  if (access < 0) return -1;
  // Through /proc the same file is opened anew, even when its name now leads
  // elsewhere or nowhere; failing that, a duplicate shares the old one's locks.
  std::string link = "/proc/self/fd/" + std::to_string(fd);
  int again = ::open(link.c_str(), (access & O_ACCMODE) | O_CLOEXEC);
  return again >= 0 ? again : ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}
