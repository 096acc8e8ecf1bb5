// A private directory for a fuzz target's files, made once per process, in
// memory where possible: the writes flush to disk, which would slow every run.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

inline const std::string& fuzz_directory() {
  static const std::string dir = [] {
    char in_memory[] = "/dev/shm/qm-fuzz-XXXXXX";
    char on_disk[] = "/tmp/qm-fuzz-XXXXXX";
    const char* made = mkdtemp(in_memory);
    if (!made) made = mkdtemp(on_disk);
    if (!made) return std::string("/tmp");
    // Kept apart from the string, which is destroyed before exit handlers run.
    static char to_remove[64];
    std::snprintf(to_remove, sizeof to_remove, "%s", made);
    std::atexit([] { std::filesystem::remove_all(to_remove); });
    return std::string(made);
  }();
  return dir;
}

inline std::string fuzz_name(const char* base) { return fuzz_directory() + "/" + base; }

inline void fuzz_write_file(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}
