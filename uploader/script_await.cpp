// Waiting for one of several texts from the line.
#include <cctype>

#include "uploader/debug_windows.h"
#include "uploader/script.h"
#include "uploader/script_match.h"
#include "uploader/serial_port.h"

namespace {
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
}  // namespace

// Upper-cases list_ once in mode 0, so feed needs one toupper per byte, then splits on '|' into
// start and length pairs. Example: "OK|NO CARRIER" gives {0,2} and {3,10}. An empty text between
// bars gets length 0 and never matches, and pieces past the tenth are ignored.
AwaitMatcher::AwaitMatcher(std::string_view list, int case_mode)
    : list_(list.substr(0, kMaxListLength)), ignore_case_(case_mode == 0) {
  if (ignore_case_)
    for (char& c : list_) c = upper(c);
  for (size_t start = 0; count_ < kMaxAlternatives;) {
    size_t bar = list_.find('|', start);
    size_t end = bar == std::string::npos ? list_.size() : bar;
    alts_[count_++] = Alternative{start, end - start, 0};
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
}

// After a mismatch the byte is retried once against the first character, since matched is then 0.
// Example, seeking "AB" with input "AAB": the second A breaks the partial match, counts as a new
// first A, and B completes.
bool AwaitMatcher::advance(Alternative& alt, char byte) {
  if (alt.length == 0) return false;
  if (list_[alt.start + alt.matched] == byte) {
    if (++alt.matched < alt.length) return false;
    alt.matched = 0;
    return true;
  }
  bool had_started = alt.matched > 0;
  alt.matched = 0;
  return had_started && advance(alt, byte);
}

// Returns at the first alternative this byte completes, so the lowest index wins and later
// alternatives do not see this byte.
int AwaitMatcher::feed(uint8_t byte) {
  char c = static_cast<char>(byte);
  if (ignore_case_) c = upper(c);
  for (int i = 0; i < count_; ++i)
    if (advance(alts_[i], c)) return i;
  return -1;
}

int script_await(int port, int limit, int case_mode, std::string_view list) {
  AwaitMatcher matcher(list, case_mode);
  // The signed difference of unsigned ticks stays correct across a 32-bit wrap. A limit of 0 or
  // less leaves the difference at 0, so the loop never runs and 0 is returned.
  const uint32_t deadline = SioTickCount() + static_cast<uint32_t>(limit > 0 ? limit : 0);
  while (static_cast<int32_t>(deadline - SioTickCount()) > 0) {
    if (user_break()) return 0;
    int got = line_get(port, 1);
    if (got < 0) continue;
    window_put_char(WINDOW_TRACE, static_cast<uint8_t>(got));
    int index = matcher.feed(static_cast<uint8_t>(got));
    // The first alternative gives '0' (48), never 0, so 0 can only mean a time-out or a break.
    if (index >= 0) return '0' + index;
  }
  return 0;
}
