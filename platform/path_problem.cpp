/*
 * Checks, in order: an empty path, stat, a directory, then read access. The first failure gives
 * its message.
 */
#include "platform/path_problem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::string path_problem(const std::string& path) {
  struct stat st;
  if (path.empty()) return std::strerror(ENOENT);
  if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
  if (::access(path.c_str(), R_OK) != 0) return std::strerror(errno);
  return {};
}
