// Arbitrary receiver bytes against the sender: first the header reader alone,
// then a whole file transfer answered by the same bytes, in the standard or a
// streaming mode.  Time is virtual, so
// every time-out passes at once; the sender must end without reading or
// writing outside a buffer.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "uploader/zmodem.h"
#include "uploader/zmodem_header.h"
#include "uploader/zmodem_script_line.h"

namespace {

std::string sample_file() {
  static std::string path;
  if (path.empty()) {
    char name[] = "/tmp/zmodem-fuzz-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) return {};
    std::vector<uint8_t> data(2600);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 37 + (i >> 8));
    if (write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size())) {
      close(fd);
      return {};
    }
    close(fd);
    path = name;
  }
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::vector<uint8_t> input(data + 1, data + size);

  {
    ZmodemScriptLine line;
    line.input = input;
    ZmodemSession s(line);
    s.encoder.crc32 = data[0] & 1;
    for (int i = 0; i < 64 && line.next_input < line.input.size(); ++i) zm_get_header(s);
  }
  {
    std::string path = sample_file();
    if (path.empty()) return 0;
    ZmodemScriptLine line;
    line.input = input;
    line.carrier_drops_when_silent = (data[0] & 2) != 0;
    // Bits 3 and 4 pick the mode, so the streaming phase meets the bytes too.
    const ZmodemMode modes[] = {ZmodemMode::standard, ZmodemMode::stream, ZmodemMode::stream_8k,
                                ZmodemMode::stream_8k};
    zmodem_send_file(line, path, true, (data[0] & 4) != 0, modes[(data[0] >> 3) & 3]);
  }
  return 0;
}
