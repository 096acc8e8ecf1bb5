// Helpers shared by the drop-file tests: the fixture folder and scratch files.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "door/session.h"
#include "door/session_time.h"

inline std::string fixture_path(const std::string& name) {
  return (std::filesystem::path(QM_SOURCE_DIR) / "door" / "tests" / "fixtures" / name).string();
}

inline std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_bytes(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A scratch folder removed at the end of the test.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qm-drop-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~ScratchDir() { std::filesystem::remove_all(path_); }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// A fixed clock for the readers' start time.
inline LocalTime fixed_now = {1994, 3, 14, 10, 5, 30};
inline LocalTime fixed_time_source() { return fixed_now; }
