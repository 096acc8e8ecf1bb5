// Arbitrary bytes from the line against script_await's matching: the first
// byte picks the case mode and the length of the list of alternatives, the
// list follows, and the rest arrives from the line.
#include <cstdint>
#include <string_view>

#include "uploader/script_match.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  int case_mode = data[0] & 1;
  size_t list_length = (data[0] >> 1) % (size);
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (list_length > rest.size()) list_length = rest.size();
  AwaitMatcher matcher(rest.substr(0, list_length), case_mode);
  for (char c : rest.substr(list_length)) {
    int index = matcher.feed(static_cast<uint8_t>(c));
    if (index >= matcher.count()) __builtin_trap();
  }
  return 0;
}
