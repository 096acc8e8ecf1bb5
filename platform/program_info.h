// What every program of the suite answers about itself: --version prints the
// suite's one version (set in the top CMakeLists.txt), --help (or -h) the
// program's usage; both on standard output, exit status 0, before the program
// touches its terminal, its line or its files.
#pragma once

#include <string>
#include <string_view>

// The suite's version, e.g. "1.0.0".
std::string_view quillmart_version();

// The line --version prints: "<program> (Quillmart) <version>".
std::string version_line(std::string_view program);

enum class InfoRequest { none, help, version };

// The first of --help, -h or --version among the arguments (argv[0] is the
// program), or none.
InfoRequest info_request(int argc, const char* const* argv);

// When the arguments ask for --help or --version, prints `help` or the
// version line and ends the program: 0, or 1 when standard output could not
// be written.  Returns otherwise.
void answer_help_or_version(int argc, const char* const* argv, std::string_view program, std::string_view help);
