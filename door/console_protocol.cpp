/*
 * Frames and unframes the messages of the console socket. console_message puts a type byte and a
 * little-endian 16-bit length before a body, cutting the body at the longest allowed. The KEYS and
 * INFO helpers build and parse the two structured bodies. ConsoleMessageReader buffers bytes as
 * they arrive and hands back one whole message at a time, and it marks the stream broken for good
 * on an unknown type or an overlong length.
 */
#include "door/console_protocol.h"

namespace {

// One type byte and two length bytes.
constexpr size_t kHeader = 3;

// Any byte outside the eight enum values is unknown, and the reader treats that as a broken
// stream.
bool known_type(uint8_t t) {
  switch (static_cast<ConsoleMessage>(t)) {
    case ConsoleMessage::hello: case ConsoleMessage::keys: case ConsoleMessage::shell_done:
    case ConsoleMessage::info: case ConsoleMessage::screen: case ConsoleMessage::shell:
    case ConsoleMessage::bye: case ConsoleMessage::refused:
      return true;
  }
  return false;
}

// A field's value on one line: line ends inside it become blanks.
std::string one_line(std::string_view value) {
  std::string out(value);
  for (char& c : out) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return out;
}

}  // namespace

std::string console_message(ConsoleMessage type, std::string_view body) {
  // Cutting at 16384 keeps the length within two bytes. For example, a 300-byte body gets the
  // length bytes 0x2C, 0x01.
  if (body.size() > kLongestConsoleMessage) body = body.substr(0, kLongestConsoleMessage);
  std::string out;
  out.reserve(kHeader + body.size());
  out += static_cast<char>(type);
  out += static_cast<char>(body.size() & 0xFF);
  out += static_cast<char>(body.size() >> 8);
  out += body;
  return out;
}

// 0x0041 ('A') and 0x4800 (scan code with low byte 0) pass; 0 fails, and so does 0x4841, where
// both bytes are set.
bool console_key_is_valid(uint16_t key) { return key != 0 && (key <= 0xFF || (key & 0xFF) == 0); }

std::string console_keys_body(const std::vector<uint16_t>& keys) {
  std::string body;
  for (uint16_t k : keys) {
    body += static_cast<char>(k & 0xFF);
    body += static_cast<char>(k >> 8);
  }
  return body;
}

std::vector<uint16_t> console_keys_of(std::string_view body) {
  std::vector<uint16_t> keys;
  // A trailing odd byte is ignored, and invalid words are skipped rather than ending the message.
  for (size_t i = 0; i + 1 < body.size(); i += 2) {
    auto key = static_cast<uint16_t>(static_cast<uint8_t>(body[i]) | (static_cast<uint8_t>(body[i + 1]) << 8));
    if (console_key_is_valid(key)) keys.push_back(key);
  }
  return keys;
}

std::string console_info_body(const ConsoleInfo& info) {
  return "node=" + one_line(info.node) + "\ncaller=" + one_line(info.caller) + "\ndrop=" + one_line(info.drop_file) +
         "\nminutes=" + one_line(info.minutes) + "\ndoing=" + one_line(info.doing) + "\n";
}

// Lines without '=' are skipped and unknown names are ignored. A repeated name keeps its last
// value, and a missing field stays empty. The value is everything after the first '=', so it may
// itself contain '='.
ConsoleInfo console_info_of(std::string_view body) {
  ConsoleInfo info;
  while (!body.empty()) {
    size_t end = body.find('\n');
    std::string_view line = body.substr(0, end);
    body.remove_prefix(end == std::string_view::npos ? body.size() : end + 1);
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view name = line.substr(0, eq), value = line.substr(eq + 1);
    if (name == "node") info.node = value;
    else if (name == "caller") info.caller = value;
    else if (name == "drop") info.drop_file = value;
    else if (name == "minutes") info.minutes = value;
    else if (name == "doing") info.doing = value;
  }
  return info;
}

bool ConsoleMessageReader::next(ConsoleMessage& type, std::string& body) {
  if (broken_ || waiting() < kHeader) return false;
  const auto* head = reinterpret_cast<const uint8_t*>(buffer_.data() + start_);
  size_t length = head[1] | (static_cast<size_t>(head[2]) << 8);
  // Checked as soon as the header is in, before the body arrives, so an overlong announced length
  // is refused without buffering it. Once broken, every later call returns false.
  if (!known_type(head[0]) || length > longest_) {
    broken_ = true;
    return false;
  }
  if (waiting() < kHeader + length) return false;
  type = static_cast<ConsoleMessage>(head[0]);
  body.assign(buffer_, start_ + kHeader, length);
  start_ += kHeader + length;
  // Consumed bytes are only dropped when everything is read, or when over 4096 bytes are taken and
  // they outnumber the rest. For example, start_ 5000 in a buffer of 8000 compacts; this keeps
  // erasing rare.
  if (start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  } else if (start_ > 4096 && start_ * 2 > buffer_.size()) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  return true;
}
