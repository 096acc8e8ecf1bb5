// qmart-console's command line:
//   qmart-console [-d STORE-DIRECTORY] [NODE]
#pragma once

#include <string>

struct ConsoleOptions {
  std::string store = ".";  // the store's directory
  std::string node;         // empty: list the calls
};

// Reads the arguments (argv[0] is the program).  False with `error` saying
// what is wrong.
bool parse_console_options(int argc, const char* const* argv, ConsoleOptions& options, std::string& error);
