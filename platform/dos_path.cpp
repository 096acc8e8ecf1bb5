/*
 * Turns DOS-style names into paths on this system. dos_path walks the name one component at a
 * time. It keeps an exact spelling that exists, falls back to a case-insensitive directory scan,
 * and stops resolving at the first component found neither way. dos_path_in and dos_exists are
 * built on it.
 */
#include "platform/dos_path.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cctype>

namespace {

// lstat, so a symbolic link counts as existing even when its target does not.
bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Finds `component` in directory `dir` without regard to case.  Returns the name
// as stored, or an empty string when there is no such entry.
std::string find_in_directory(const std::string& dir, const std::string& component) {
  // An empty directory means the path so far is relative, so the current directory is scanned.
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string found;
  while (const dirent* entry = ::readdir(d)) {
    // The first case-insensitive match in directory order is taken.
    if (::strcasecmp(entry->d_name, component.c_str()) == 0) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

}  // namespace

std::string dos_path(std::string_view name) {
  // "C:\SCR\MAINSCR" becomes "\SCR\MAINSCR", which is then taken from the root.
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
    name.remove_prefix(2);
  if (name.empty()) return {};

  std::string result;
  size_t pos = 0;
  if (name[0] == '/' || name[0] == '\\') {
    result = "/";
    pos = 1;
  }
  bool resolving = true;  // false once a component is missing
  // The <= lets the last component after the final separator be processed. Empty pieces from
  // "A\\B" or a trailing separator are skipped.
  while (pos <= name.size()) {
    size_t end = name.find_first_of("/\\", pos);
    if (end == std::string_view::npos) end = name.size();
    std::string component(name.substr(pos, end - pos));
    pos = end + 1;
    if (component.empty()) continue;  // doubled or trailing separators

    std::string candidate = result.empty() || result.back() == '/' ? result + component
                                                                    : result + "/" + component;
    // The exact spelling is tried before scanning, and "." and ".." are kept as given. After one
    // miss, later components are appended unchanged without scanning.
    if (resolving && component != "." && component != ".." && !exists(candidate)) {
      std::string stored = find_in_directory(result, component);
      if (!stored.empty()) {
        candidate = result.empty() || result.back() == '/' ? result + stored : result + "/" + stored;
      } else {
        resolving = false;
      }
    }
    result = std::move(candidate);
  }
  return result;
}

std::string dos_path_in(std::string_view dir, std::string_view name) {
  if (dir.empty()) return dos_path(name);
  std::string joined(dir);
  // A separator is added only when `dir` does not already end in one.
  if (joined.back() != '/' && joined.back() != '\\') joined += '/';
  joined += name;
  return dos_path(joined);
}

bool dos_exists(std::string_view name) {
  std::string path = dos_path(name);
  return !path.empty() && exists(path);
}
