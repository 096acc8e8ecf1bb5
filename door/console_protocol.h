// The messages between a door and the console program (qmart-console) on the
// node's console socket.  Each message is a type byte, the length of its body
// (two bytes, little-endian) and the body.
//
//   console -> door   HELLO (version, then 'W' to watch or 'L' to list),
//                     KEYS (key words, two bytes each, little-endian: a
//                     character 1-255 or a PC key word), SHELL_DONE
//   door -> console   INFO ("name=value" lines), SCREEN (bytes for a UTF-8
//                     terminal), SHELL (run the sysop's shell now), BYE (the
//                     call ended; the body says how), REFUSED (the body says
//                     why the door will not serve this console)
//
// A watching console gets INFO, then the whole screen, then its changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class ConsoleMessage : uint8_t {
  hello = 'H',
  keys = 'K',
  shell_done = 'D',
  info = 'I',
  screen = 'S',
  shell = 'X',
  bye = 'E',
  refused = 'R',
};

inline constexpr uint8_t kConsoleProtocolVersion = 1;
inline constexpr char kHelloWatch = 'W';
inline constexpr char kHelloList = 'L';
// The longest body either side sends; a longer screen is sent in pieces.
inline constexpr size_t kLongestConsoleMessage = 16384;

// One message, ready to send.
std::string console_message(ConsoleMessage type, std::string_view body);
// The key words of a KEYS message, and its body from key words.
std::string console_keys_body(const std::vector<uint16_t>& keys);
std::vector<uint16_t> console_keys_of(std::string_view body);
// A key word a console may send: a character 1-255, or a PC key word (scan
// code in the high byte, low byte 0).
bool console_key_is_valid(uint16_t key);

// The fields of an INFO message.
struct ConsoleInfo {
  std::string node, caller, drop_file, minutes, doing;
};
std::string console_info_body(const ConsoleInfo& info);
ConsoleInfo console_info_of(std::string_view body);

// Takes bytes as they arrive and hands back whole messages.  A message
// longer than `longest` or of a type this side does not know breaks the
// stream: the peer is not one to talk to.
class ConsoleMessageReader {
 public:
  explicit ConsoleMessageReader(size_t longest = kLongestConsoleMessage) : longest_(longest) {}
  void feed(const char* bytes, size_t n) { buffer_.append(bytes, n); }
  // The next whole message into type and body; false when none is complete
  // (or the stream is broken).
  bool next(ConsoleMessage& type, std::string& body);
  bool broken() const { return broken_; }
  // Bytes received and not yet taken as messages.
  size_t waiting() const { return buffer_.size() - start_; }

 private:
  std::string buffer_;
  size_t start_ = 0;
  size_t longest_;
  bool broken_ = false;
};
