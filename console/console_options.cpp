/*
 * Parses qmart-console's arguments: the store option in either form and at most one node name. It
 * stops at the first error and puts that error's text in error.
 */
#include "console/console_options.h"

#include <cctype>
#include <string_view>

namespace {

bool valid_node(std::string_view node) {
  // Example: "12" or "A3" passes; "123456" or "1-2" fails.
  if (node.empty() || node.size() > 5) return false;
  for (char c : node) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

bool parse_console_options(int argc, const char* const* argv, ConsoleOptions& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "-d" || arg == "--store") {
      if (i + 1 >= argc) {
        error = std::string(arg) + " needs the store's directory";
        return false;
      }
      options.store = argv[++i];
    } else if (arg.substr(0, 8) == "--store=") {
      options.store = arg.substr(8);
    } else if (!arg.empty() && arg[0] == '-') {
      error = "unknown option " + std::string(arg);
      return false;
    } else if (options.node.empty()) {
      if (!valid_node(arg)) {
        error = "'" + std::string(arg) + "' is no node: a node is its number (letters and digits, at most five)";
        return false;
      }
      options.node = arg;
    } else {
      error = "only one node at a time";
      return false;
    }
  }
  // A missing node is not an error here, but an empty store, as from "--store=", is.
  if (options.store.empty()) {
    error = "the store's directory is empty";
    return false;
  }
  return true;
}
