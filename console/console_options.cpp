#include "console/console_options.h"

#include <cctype>
#include <string_view>

namespace {

bool valid_node(std::string_view node) {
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
  if (options.store.empty()) {
    error = "the store's directory is empty";
    return false;
  }
  return true;
}

const char* console_help_text() {
  return "Usage: qmart-console [-d STORE-DIRECTORY] [NODE]\n"
         "       qmart-console --help | --version\n"
         "\n"
         "The sysop's console for the calls in a Quillmart store, from any terminal,\n"
         "while the calls go on.  It reaches the doors that have no terminal of their\n"
         "own (qmart run by BBS software with PORT:STD:0, or by a service), through\n"
         "the socket each serves in the store's directory, qmart-console-NODE.sock.\n"
         "\n"
         "Without NODE, lists the nodes with a call in progress: node, caller, drop\n"
         "file, minutes in the store and what the caller is doing.\n"
         "\n"
         "With NODE, attaches this terminal to that node's call: the whole screen at\n"
         "once, then the call as it goes on, the session in rows 1-23 and the status\n"
         "lines in rows 24-25.  Keys typed here are the sysop's keyboard:\n"
         "  Alt-H  next status page (caller, sysop keys, port)\n"
         "  F5     a shell on this terminal (COMSPEC, else $SHELL, else /bin/sh);\n"
         "         the caller waits until it ends\n"
         "  F8     send the caller back to the board\n"
         "  F9     local display off and on again\n"
         "  F10    chat with the caller; ESC ends the chat\n"
         "  F3, F4, F7, Alt-N, Alt-X\n"
         "         printer, page bell and caller alarm flags and the sysop-next\n"
         "         mark (not with DOOR.SYS or CALLINFO.BBS)\n"
         "  Ctrl-]  detach: this console leaves, the call goes on\n"
         "Other keys are typed for the caller.  Several consoles may watch one call.\n"
         "\n"
         "  -d, --store DIR  the store's directory (default: the current directory)\n"
         "\n"
         "The terminal should show UTF-8 and have at least 80 columns and 25 rows.\n"
         "Alt keys reach the door as ESC and the key: in xterm set metaSendsEscape,\n"
         "or press ESC and then the letter at once.  Run qmart-console as the store's\n"
         "user (or root): the sockets are the owner's alone.\n"
         "\n"
         "Exit status: 0 done (listed, detached, or the call ended), 1 refused or\n"
         "failed, 2 bad command line.\n";
}
