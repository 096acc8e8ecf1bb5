// Arbitrary bytes from a telnet connection, in pieces as reads would bring
// them: the decoder must never crash, hand out more than its limit, grow its
// answers past their bound or answer a refusal with a request (an option
// loop), whether it reads keys or a transfer's data.  The door's output encoded and cut at any point must come out whole.
#include <cstddef>
#include <cstdint>
#include <string>

#include "door/telnet_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t flags = data[0];
  const size_t piece = 1 + data[1] % 64;
  const char* bytes = reinterpret_cast<const char*>(data + 2);
  size -= 2;

  TelnetCodec codec((flags & 1) ? TelnetStart::AGREED : TelnetStart::NEGOTIATE);
  codec.set_transfer((flags & 4) != 0);
  for (size_t at = 0; at < size; at += piece) {
    size_t n = size - at < piece ? size - at : piece;
    std::string out;
    codec.decode(bytes + at, n, out);
    if (out.size() > TelnetCodec::kDecodedLimit) __builtin_trap();
    if (codec.control().size() > TelnetCodec::kControlLimit) __builtin_trap();
    if (flags & 2) codec.control().clear();  // the line wrote them out
  }

  // The same bytes as door output: a cut of the wire form anywhere accounts
  // for every byte once (sixteen cuts spread over it, and its end).
  std::string wire;
  codec.encode(bytes, size, wire);
  const size_t step = wire.size() / 16 + piece % 7 + 1;
  for (size_t sent = 0; sent <= wire.size(); sent += step) {
    std::string rest;
    size_t done = codec.bytes_done(bytes, size, sent, rest);
    if (done > size || rest.size() > 1) __builtin_trap();
  }
  std::string rest;
  if (codec.bytes_done(bytes, size, wire.size(), rest) != size || !rest.empty()) __builtin_trap();
  return 0;
}
