/*
 * Converts between ZmodemMode values and the names the sysop writes, using one table for both
 * directions, so both use the same spellings.
 */
#include "uploader/zmodem_mode.h"

#include <strings.h>

namespace {

struct Named {
  ZmodemMode mode;
  const char* name;
};

constexpr Named kModes[] = {
    {ZmodemMode::standard, "standard"},
    {ZmodemMode::stream, "stream"},
    {ZmodemMode::stream_8k, "stream-8k"},
};

}  // namespace

std::string_view zmodem_mode_name(ZmodemMode mode) {
  for (const Named& m : kModes)
    if (m.mode == mode) return m.name;
  // An unknown value falls back to "standard".
  return "standard";
}

bool zmodem_mode_from_name(std::string_view name, ZmodemMode& mode) {
  for (const Named& m : kModes) {
    std::string_view known = m.name;
    // Checking the lengths first keeps a prefix such as "stream" from matching "stream-8k"; the
    // comparison ignores case.
    if (name.size() == known.size() && strncasecmp(name.data(), known.data(), known.size()) == 0) {
      mode = m.mode;
      return true;
    }
  }
  return false;
}

std::string zmodem_mode_choices() { return "standard, stream or stream-8k"; }
