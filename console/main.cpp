// qmart-console: the sysop's console for the calls in a Quillmart store.
//   qmart-console [-d STORE-DIRECTORY] [NODE]
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "platform/program_info.h"

namespace {

int usage_error(const std::string& message) {
  std::fprintf(stderr, "qmart-console: %s\nTry 'qmart-console --help'.\n", message.c_str());
  return kConsoleUsage;
}

// The store's directory as the sysop knows it, for messages.
std::string shown_directory(const std::string& store) {
  char resolved[PATH_MAX];
  return ::realpath(store.c_str(), resolved) ? std::string(resolved) : store;
}

}  // namespace

int main(int argc, char** argv) {
  answer_help_or_version(argc, argv, "qmart-console", console_help_text());
  ConsoleOptions options;
  std::string error;
  if (!parse_console_options(argc, argv, options, error)) return usage_error(error);
  std::string store = shown_directory(options.store);
  // The sockets are named relative to the store: a long directory path does
  // not count against a socket address's length.
  if (::chdir(options.store.c_str()) != 0) {
    std::fprintf(stderr, "qmart-console: cannot enter the store's directory %s: %s\n", options.store.c_str(),
                 std::strerror(errno));
    return kConsoleFailed;
  }
  int status = options.node.empty() ? list_calls(store, stdout, stderr) : attach_to_node(options.node, stderr);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) return status == kConsoleDone ? kConsoleFailed : status;
  return status;
}
