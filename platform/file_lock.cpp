/*
 * Takes and releases byte ranges with open-file-description fcntl locks. LockKind maps to a read
 * or write lock, unlocking never waits, and a call cut short by a signal is retried.
 */
#include "platform/file_lock.h"

#include <fcntl.h>

#include <cerrno>

namespace {

bool set_lock(int fd, short type, off_t start, off_t length, bool wait) {
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  fl.l_pid = 0;  // required by OFD locks
  for (;;) {
    if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace

bool lock_range(int fd, off_t start, off_t length, LockKind kind, bool wait) {
  return set_lock(fd, kind == LockKind::Shared ? F_RDLCK : F_WRLCK, start, length, wait);
}

bool unlock_range(int fd, off_t start, off_t length) {
  return set_lock(fd, F_UNLCK, start, length, false);
}
