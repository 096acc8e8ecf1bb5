#include "uploader/unsent_zip.h"

#include <unistd.h>

#include <cstdlib>

#include "uploader/delivery_mark.h"

namespace {

std::string& watched_zip() {
  static std::string path;
  return path;
}

// Runs from exit(), whichever part of the program called it.
void remove_unsent_zip() {
  const std::string& zip = watched_zip();
  if (!zip.empty() && !delivery_marked(zip)) ::unlink(zip.c_str());
}

}  // namespace

void remove_zip_at_exit_unless_sent(const std::string& zip_path) {
  static bool registered = false;
  watched_zip() = zip_path;
  if (!registered) registered = std::atexit(remove_unsent_zip) == 0;
}
