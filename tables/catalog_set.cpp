#include "tables/catalog_set.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/binary_file.h"
#include "platform/dos_path.h"
#include "platform/file_lock.h"
#include "platform/temporary_files.h"

namespace {

constexpr int kLockWaitMs = 10000;
constexpr off_t kLockStart = 0;
constexpr off_t kLockLength = 1;

std::string joined(const std::string& directory, const std::string& name) {
  if (directory.empty() || directory == ".") return name;
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

bool is_directory(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool sync_path(const std::string& path) {
  int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

int open_lock_file(const std::string& store_directory) {
  std::string path = dos_path_in(store_directory, kCatalogLockFile);
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  return fd;
}

// fcntl has no time-out, so a busy lock is tried again every few milliseconds.
bool lock_within(int fd, LockKind kind, int wait_ms) {
  constexpr int kRetryMs = 5;
  for (int waited = 0;; waited += kRetryMs) {
    if (lock_range(fd, kLockStart, kLockLength, kind, false)) return true;
    if ((errno != EAGAIN && errno != EACCES) || waited >= wait_ms) return false;
    struct timespec pause = {0, kRetryMs * 1000000L};
    nanosleep(&pause, nullptr);
  }
}

// Moves what is left of a committed set into place; the caller holds the
// lock exclusively.  Each file goes over the store's file of that name (an
// existing one in any case, so no second copy in other letters stays).
bool finish_committed_set(const std::string& store_directory, std::string& error) {
  std::string committed = joined(store_directory, kCatalogSetCommitted);
  if (!is_directory(committed)) return true;
  for (const char* name : kCatalogSetFiles) {
    std::string from = joined(committed, name);
    if (::access(from.c_str(), F_OK) != 0) continue;  // moved in already
    std::string to = dos_path_in(store_directory, name);
    if (::rename(from.c_str(), to.c_str()) != 0) {
      error = "cannot move " + from + " to " + to + ": " + std::strerror(errno);
      return false;
    }
  }
  remove_dead_temporaries(committed);  // a rename's leftovers, if any
  if (!sync_path(store_directory) || ::rmdir(committed.c_str()) != 0) {
    error = "cannot remove " + committed + ": " + std::strerror(errno);
    return false;
  }
  sync_path(store_directory);
  return true;
}

bool copy_file_synced(const std::string& from, const std::string& to, std::string& error) {
  std::optional<std::string> bytes = read_binary_file(from);
  if (!bytes) {
    error = "cannot read " + from;
    return false;
  }
  int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = fd >= 0;
  for (size_t done = 0; ok && done < bytes->size();) {
    ssize_t n = ::write(fd, bytes->data() + done, bytes->size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  if (ok) ok = ::fsync(fd) == 0;
  if (fd >= 0 && ::close(fd) != 0) ok = false;
  if (!ok) error = "cannot write " + to + ": " + std::strerror(errno);
  return ok;
}

// A store file that a new one cannot be renamed over (a directory at its
// name) would stop the set half-way in: it is found before the commit.
bool targets_replaceable(const std::string& store_directory, std::string& error) {
  for (const char* name : kCatalogSetFiles) {
    std::string target = dos_path_in(store_directory, name);
    struct stat st;
    if (::lstat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      error = target + " is not a file";
      return false;
    }
  }
  return true;
}

}  // namespace

void discard_catalog_staging(const std::string& staging) { remove_temporary_directory(staging); }

std::string make_catalog_staging(const std::string& directory, std::string& error) {
  std::string staging = temporary_path_for(joined(directory, "QMART"));
  if (is_directory(staging)) discard_catalog_staging(staging);  // a dead process had this number
  if (::mkdir(staging.c_str(), 0755) != 0) {
    error = "cannot make the directory " + staging + ": " + std::strerror(errno);
    return {};
  }
  return staging;
}

bool copy_catalog_into(const std::string& from_directory, const std::string& staging, bool with_category_list,
                       std::string& error) {
  for (const char* name : kCatalogSetFiles) {
    if (!with_category_list && std::strcmp(name, "QMART.CAT") == 0) continue;
    std::string from = dos_path_in(from_directory, name);
    if (::access(from.c_str(), R_OK) != 0) {
      error = std::string(name) + " is missing in " + (from_directory.empty() ? "." : from_directory);
      return false;
    }
    if (!copy_file_synced(from, joined(staging, name), error)) return false;
  }
  return true;
}

bool move_catalog_set_in(const std::string& staging, const std::string& store_directory, std::string& error) {
  for (const char* name : kCatalogSetFiles) {
    std::string file = joined(staging, name);
    if (!sync_path(file)) {
      error = "cannot flush " + file + " to disk: " + std::strerror(errno);
      discard_catalog_staging(staging);
      return false;
    }
  }
  int fd = open_lock_file(store_directory);
  if (fd < 0 || !lock_within(fd, LockKind::Exclusive, kLockWaitMs)) {
    error = std::string("the catalog lock ") + kCatalogLockFile + " cannot be had: " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    discard_catalog_staging(staging);
    return false;
  }
  // A set an earlier writer committed goes in first, then this one over it.
  bool ok = finish_committed_set(store_directory, error) && targets_replaceable(store_directory, error);
  if (!ok) discard_catalog_staging(staging);
  if (ok && (!sync_path(staging) ||
             ::rename(staging.c_str(), joined(store_directory, kCatalogSetCommitted).c_str()) != 0)) {
    error = "cannot commit the new catalog " + staging + ": " + std::strerror(errno);
    discard_catalog_staging(staging);
    ok = false;
  }
  if (ok) ok = finish_committed_set(store_directory, error);
  ::close(fd);  // lets go of the lock
  return ok;
}

CatalogReadLock::CatalogReadLock(const std::string& store_directory) {
  fd_ = open_lock_file(store_directory);
  if (fd_ < 0) return;
  if (is_directory(joined(store_directory, kCatalogSetCommitted)) && lock_within(fd_, LockKind::Exclusive, kLockWaitMs)) {
    std::string error;
    finish_committed_set(store_directory, error);  // what cannot be moved stays for the next one
  }
  held_ = lock_within(fd_, LockKind::Shared, kLockWaitMs);
}

CatalogReadLock::~CatalogReadLock() {
  if (fd_ >= 0) ::close(fd_);
}
