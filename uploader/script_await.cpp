// Waiting for one of several texts from the line.
#include <cctype>
#include <string>

#include "uploader/debug_windows.h"
#include "uploader/script.h"
#include "uploader/serial_port.h"

namespace {

constexpr size_t kMaxListLength = 80;
constexpr int kMaxAlternatives = 10;

struct Alternative {
  size_t start = 0, length = 0;
  size_t matched = 0;  // characters matched so far
};

// Feeds one byte to an alternative; true when it completes it.
bool advance(Alternative& alt, const std::string& list, char byte) {
  if (alt.length == 0) return false;
  if (list[alt.start + alt.matched] == byte) {
    if (++alt.matched < alt.length) return false;
    alt.matched = 0;
    return true;
  }
  bool had_started = alt.matched > 0;
  alt.matched = 0;
  // The byte that broke a partial match may begin a new one.
  if (had_started) return advance(alt, list, byte);
  return false;
}

}  // namespace

int script_await(int port, int limit, int case_mode, std::string_view list_text) {
  std::string list(list_text.substr(0, kMaxListLength));
  if (case_mode == 0)
    for (char& c : list) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  Alternative alts[kMaxAlternatives];
  int count = 0;
  for (size_t start = 0; count < kMaxAlternatives;) {
    size_t bar = list.find('|', start);
    size_t end = bar == std::string::npos ? list.size() : bar;
    alts[count++] = Alternative{start, end - start, 0};
    if (bar == std::string::npos) break;
    start = bar + 1;
  }

  const uint32_t deadline = SioTickCount() + static_cast<uint32_t>(limit > 0 ? limit : 0);
  while (static_cast<int32_t>(deadline - SioTickCount()) > 0) {
    if (user_break()) return 0;
    int got = line_get(port, 1);
    if (got < 0) continue;
    window_put_char(WINDOW_TRACE, static_cast<uint8_t>(got));
    char byte = static_cast<char>(got);
    if (case_mode == 0) byte = static_cast<char>(std::toupper(static_cast<unsigned char>(byte)));
    for (int i = 0; i < count; ++i)
      if (advance(alts[i], list, byte)) return '0' + i;
  }
  return 0;
}
