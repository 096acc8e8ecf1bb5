// Arbitrary bytes on a console socket, as a door reads them from a console
// program and a console program from a door: cut into messages by the
// reader in pieces of chosen sizes, then each body read as keys and as an
// INFO.  No body may be longer than the reader allows, a broken stream must
// stay broken, and no key that is not a character or a PC key word may come
// out.
#include <cstddef>
#include <cstdint>
#include <string>

#include "door/console_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t longest = (data[0] & 1) ? 1024 : kLongestConsoleMessage;
  const size_t piece = (data[0] >> 1) + 1;
  ConsoleMessageReader reader(longest);
  ConsoleMessage type;
  std::string body;
  for (size_t at = 1; at < size; at += piece) {
    size_t n = size - at < piece ? size - at : piece;
    reader.feed(reinterpret_cast<const char*>(data + at), n);
    while (reader.next(type, body)) {
      if (body.size() > longest) __builtin_trap();
      for (uint16_t key : console_keys_of(body)) {
        if (!console_key_is_valid(key)) __builtin_trap();
      }
      ConsoleInfo info = console_info_of(body);
      if (console_info_body(info).find('\r') != std::string::npos) __builtin_trap();
    }
    if (reader.broken() && reader.next(type, body)) __builtin_trap();
  }
  return 0;
}
