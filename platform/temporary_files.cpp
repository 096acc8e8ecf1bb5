#include "platform/temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace {

constexpr std::string_view kMarker = ".new";

// Removes the regular files directly inside a temporary directory, then the
// directory.  Anything else inside (a subdirectory, a link) makes it stay: it
// is not what this program builds there.
bool remove_directory_at(int parent, const char* name) {
  int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return false;
  }
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view inner = entry->d_name;
    if (inner == "." || inner == "..") continue;
    struct stat st;
    if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      ::unlinkat(fd, entry->d_name, 0);
  }
  ::closedir(dir);
  return ::unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

}  // namespace

bool remove_temporary_directory(const std::string& path) {
  return remove_directory_at(AT_FDCWD, path.c_str());
}

std::string temporary_path_for(std::string_view path) {
  return std::string(path) + std::string(kMarker) + std::to_string(::getpid());
}

pid_t temporary_owner(std::string_view name) {
  // The number may be followed by a further suffix of a library that makes
  // its own temporary file beside ours ("X.ZIP.new4711.a1B2c3").
  for (size_t at = name.rfind(kMarker); at != std::string_view::npos && at > 0; at = name.rfind(kMarker, at - 1)) {
    size_t end = at + kMarker.size();
    long pid = 0;
    size_t digits = 0;
    for (; end < name.size() && name[end] >= '0' && name[end] <= '9' && digits < 10; ++end, ++digits)
      pid = pid * 10 + (name[end] - '0');
    bool ends_here = end == name.size() || name[end] == '.';
    if (digits > 0 && ends_here && name[at + kMarker.size()] != '0' && pid <= INT_MAX) return static_cast<pid_t>(pid);
  }
  return 0;
}

bool process_alive(pid_t pid) {
  if (pid <= 0) return false;
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

int remove_dead_temporaries(const std::string& directory) {
  int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return 0;
  }
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    pid_t owner = temporary_owner(entry->d_name);
    if (owner == 0 || owner == ::getpid() || process_alive(owner)) continue;
    struct stat st;
    if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(st.st_mode) && ::unlinkat(fd, entry->d_name, 0) == 0) ++removed;
    else if (S_ISDIR(st.st_mode) && remove_directory_at(fd, entry->d_name)) ++removed;
  }
  ::closedir(dir);
  return removed;
}
