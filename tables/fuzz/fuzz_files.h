// A private directory for a fuzz target's files, made once per process.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

inline const std::string& fuzz_directory() {
  static const std::string dir = [] {
    char pattern[] = "/tmp/qm-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    return std::string(made ? made : "/tmp");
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
