// Arbitrary bytes from the sysop's terminal (or a console program's) through
// the key decoder, fed in pieces of sizes the input chooses, with the wait
// for the rest of a sequence given up at chosen points.  Every key must be a
// character (1-255) or a PC key word (low byte 0), and every byte fed must
// be taken in the end.
#include <cstddef>
#include <cstdint>

#include "door/local_keys.h"

namespace {

void take_keys(LocalKeyDecoder& keys) {
  for (int n = 0; n < 1 << 20; ++n) {
    uint16_t key = keys.next_key();
    if (key == 0) return;
    if (key > 0xFF && (key & 0xFF) != 0) __builtin_trap();
  }
  __builtin_trap();  // more keys than bytes: the decoder goes round in circles
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LocalKeyDecoder keys;
  size_t at = 0;
  while (at < size) {
    // A control byte: low bits the piece's length, the top bit a time-out after it.
    uint8_t control = data[at++];
    size_t piece = (control & 0x3F) + 1;
    if (piece > size - at) piece = size - at;
    keys.feed(reinterpret_cast<const char*>(data + at), piece);
    at += piece;
    take_keys(keys);
    if (control & 0x80) {
      keys.flush_pending();
      take_keys(keys);
    }
  }
  keys.flush_pending();
  take_keys(keys);
  if (keys.has_pending()) __builtin_trap();
  return 0;
}
