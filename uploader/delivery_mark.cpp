/*
 * Derives a batch's mark path from its ZIP path by replacing the extension with .SNT, and tests
 * for, creates and removes that mark. DeliveryMark opens the mark's directory in its constructor,
 * so write() needs only an openat and an fsync on that descriptor. Once write() has made the file,
 * later calls return true without touching the disk.
 */
#include "uploader/delivery_mark.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr const char* kMarkExtension = ".SNT";

std::string directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void sync_directory(const std::string& directory) {
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string delivery_mark_path(const std::string& zip_path) {
  size_t dot = zip_path.rfind('.');
  size_t slash = zip_path.rfind('/');
  // A dot inside a directory name is not an extension: "a.d/B" gives "a.d/B.SNT", while
  // "a.d/B.ZIP" also gives "a.d/B.SNT".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return zip_path + kMarkExtension;
  return zip_path.substr(0, dot) + kMarkExtension;
}

bool delivery_marked(const std::string& zip_path) {
  return ::access(delivery_mark_path(zip_path).c_str(), F_OK) == 0;
}

DeliveryMark::DeliveryMark(const std::string& zip_path) {
  std::string mark = delivery_mark_path(zip_path);
  directory_fd_ = ::open(directory_of(mark).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  name_ = name_of(mark);
}

DeliveryMark::~DeliveryMark() {
  if (directory_fd_ >= 0) ::close(directory_fd_);
}

bool DeliveryMark::write() {
  if (written_) return true;
  if (directory_fd_ < 0) return false;
  // Without O_EXCL, a mark left by an earlier run is opened again and counts as written.
  int fd = ::openat(directory_fd_, name_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  written_ = true;  // from here on the batch counts as sent, even if the flush fails
  return ::fsync(directory_fd_) == 0;
}

bool remove_delivery_mark(const std::string& zip_path) {
  std::string mark = delivery_mark_path(zip_path);
  if (::unlink(mark.c_str()) != 0) return false;
  // The directory is flushed so that the removal itself is on disk; a failed flush is not
  // reported.
  sync_directory(directory_of(mark));
  return true;
}
