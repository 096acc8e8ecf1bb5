/*
 * Provides the build's version string and the --help and --version handling shared by the
 * programs. The version must be defined at build time.
 */
#include "platform/program_info.h"

#include <cstdio>
#include <cstdlib>

#ifndef QM_VERSION
#error "QM_VERSION comes from the build (platform/CMakeLists.txt)"
#endif

std::string_view quillmart_version() { return QM_VERSION; }

std::string version_line(std::string_view program) {
  return std::string(program) + " (Quillmart) " + std::string(quillmart_version()) + "\n";
}

InfoRequest info_request(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Scans left to right and the first match wins, so "--version --help" gives version.
    if (arg == "--help" || arg == "-h") return InfoRequest::help;
    if (arg == "--version") return InfoRequest::version;
  }
  return InfoRequest::none;
}

void answer_help_or_version(int argc, const char* const* argv, std::string_view program, std::string_view help) {
  InfoRequest request = info_request(argc, argv);
  if (request == InfoRequest::none) return;
  std::string text = request == InfoRequest::help ? std::string(help) : version_line(program);
  bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  // A full disk or a closed pipe is an error a script should see.
  written = std::fflush(stdout) == 0 && written;
  std::exit(written ? 0 : 1);
}
