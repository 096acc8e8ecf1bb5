// Byte-range locks shared by every process that opens the same file: the DOS
// region locks of the store, as open-file-description locks (F_OFD_SETLK).
// Unlike classic fcntl locks they belong to the open file, not the process, so
// closing another descriptor of the same file in the same process keeps them.
#pragma once

#include <sys/types.h>

enum class LockKind { Shared, Exclusive };

// Locks `length` bytes from `start` (length 0: to the end of the file and
// beyond).  With `wait`, blocks until the range is free; otherwise fails at once
// when another holder has it.  Returns true when the lock is held.
bool lock_range(int fd, off_t start, off_t length, LockKind kind, bool wait);

// Releases a range locked before.
bool unlock_range(int fd, off_t start, off_t length);

// Holds a range for the lifetime of the object.
class RangeLock {
 public:
  RangeLock(int fd, off_t start, off_t length, LockKind kind = LockKind::Exclusive, bool wait = true)
      : fd_(fd), start_(start), length_(length), held_(lock_range(fd, start, length, kind, wait)) {}
  ~RangeLock() { release(); }
  RangeLock(const RangeLock&) = delete;
  RangeLock& operator=(const RangeLock&) = delete;

  bool held() const { return held_; }
  void release() {
    if (held_) unlock_range(fd_, start_, length_);
    held_ = false;
  }

 private:
  int fd_;
  off_t start_, length_;
  bool held_;
};
