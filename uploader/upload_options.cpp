/*
 * Reads the ZMODEM mode first from the environment value, then from each --zmodem switch in argv
 * order, so the last setting read wins. The switches are taken out of argv and the arguments that
 * remain close up in their order.
 */
#include "uploader/upload_options.h"

#include <cstring>
#include <string_view>

namespace {

bool read_mode(std::string_view where, std::string_view value, ZmodemMode& mode,
               std::string& error) {
  if (zmodem_mode_from_name(value, mode)) return true;
  error = std::string(where) + "=" + std::string(value) + ": the ZMODEM mode must be " +
          zmodem_mode_choices() + ".";
  return false;
}

// The value of "--zmodem=MODE" or of "--zmodem MODE" at argv[i]; null when
// argv[i] is no such switch.  `used` is how many arguments it takes.
const char* switch_value(int argc, char** argv, int i, int& used) {
  const size_t length = std::strlen(kZmodemModeSwitch);
  if (std::strncmp(argv[i], kZmodemModeSwitch, length) != 0) return nullptr;
  // "--zmodem=stream" gives "stream" and uses one argument; "--zmodemx" fails the next test and
  // stays a DOS argument.
  if (argv[i][length] == '=') {
    used = 1;
    return argv[i] + length + 1;
  }
  if (argv[i][length] != '\0') return nullptr;
  // A bare --zmodem at the end uses only itself and passes an empty value to read_mode.
  used = i + 1 < argc ? 2 : 1;
  return i + 1 < argc ? argv[i + 1] : "";
}

}  // namespace

bool take_zmodem_option(int& argc, char** argv, const char* environment_value, ZmodemMode& mode,
                        std::string& error) {
  // An empty variable counts as unset.
  if (environment_value && *environment_value &&
      !read_mode(kZmodemModeVariable, environment_value, mode, error))
    return false;
  int kept = 1;
  for (int i = 1; i < argc;) {
    int used = 0;
    const char* value = switch_value(argc, argv, i, used);
    if (!value) {
      argv[kept++] = argv[i++];
      continue;
    }
    if (!read_mode(kZmodemModeSwitch, value, mode, error)) return false;
    i += used;
  }
  // argv stays null-terminated at the new argc.
  argv[kept] = nullptr;
  argc = kept;
  return true;
}
