// Arbitrary bytes from a caller (and at the sysop's keyboard): the line
// input, command splitting, abort checks and the caller's flow control, plus
// the local key decoder, the screen model and the @X expansion over the same
// bytes.  Nothing may read or write outside a buffer or wait forever.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "door/colour_codes.h"
#include "door/input.h"
#include "door/local_keys.h"
#include "door/port.h"
#include "door/screen_model.h"
#include "door/session.h"
#include "door/session_time.h"
#include "door/watch.h"

namespace {

int null_fd() {
  static int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  return fd;
}

void check_terminated(const char* buf, size_t size) {
  if (std::memchr(buf, 0, size) == nullptr) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t flags = data[0];
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (bytes.size() > 900) bytes.resize(900);  // within the receive queue

  door_session = DoorSession{};
  door_session.door_minutes_allowed = 1000;
  door_session.ansi = flags & 1;
  door_session.door_caller_colour = flags & 2;
  door_session.door_echo_char = (flags & 4) ? 0xF9 : 0;
  session_clock_start(door_session, local_time_now());
  door_port = PortState{};
  door_watch = WatchState{};
  input_reset();
  Line line;
  line.out_fd = null_fd();
  port_attach(line, false);
  if (flags & 8) door_abort_enable();

  // Enough line ends that every read finds one, whatever pauses the bytes
  // before them start.
  for (char c : bytes + "\r\r\r\r") port_take_byte(static_cast<uint8_t>(c));
  int16_t maxlen = static_cast<int16_t>((flags >> 4) * 9);
  char small[160];
  while (port_received() > 0) {
    if (flags & 0x80) {
      door_input(small, maxlen);
      check_terminated(small, static_cast<size_t>(maxlen) + 1);
    } else {
      door_read_command();
      check_terminated(door_session.door_input_buffer, sizeof door_session.door_input_buffer);
      while (door_next_word()) check_terminated(door_session.door_word, sizeof door_session.door_word);
    }
    door_check_abort();
  }
  door_abort_disable();
  door_port.port_open = false;

  LocalKeyDecoder keys;
  keys.feed(bytes.data(), bytes.size());
  while (keys.next_key() != 0) {
  }
  keys.flush_pending();
  while (keys.next_key() != 0) {
  }

  ScreenModel screen;
  screen.write(bytes, flags & 1);
  if (screen.row() < 1 || screen.row() > 25 || screen.col() < 1 || screen.col() > 80) __builtin_trap();

  std::string expanded = expand_colour_codes(bytes, flags & 2);
  if (expanded.size() > bytes.size() * 3 + 16) __builtin_trap();
  return 0;
}
