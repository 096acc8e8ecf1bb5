#include "door/telnet_line.h"

#include "door/line_raw.h"

namespace {

// Raw bytes read at a time; the decoded bytes are never more, except for a
// compressed stream.
constexpr size_t kReadPiece = 4096;
// Raw bytes a purge reads and drops at most, so a flood cannot hold it.
constexpr size_t kPurgeLimit = 65536;

// Moves the caller's decoded bytes into buf.
size_t hand_out(TelnetLink& link, char* buf, size_t n) {
  size_t have = link.decoded.size() - link.decoded_at;
  if (n > have) n = have;
  link.decoded.copy(buf, n, link.decoded_at);
  link.decoded_at += n;
  if (link.decoded_at == link.decoded.size()) {
    link.decoded.clear();
    link.decoded_at = 0;
  }
  return n;
}

// Reads one piece from the connection and decodes it; false when nothing came.
bool read_piece(Line& line, TelnetLink& link) {
  char raw[kReadPiece];
  size_t got = raw_read(line, raw, sizeof raw);
  if (got == 0) return false;
  link.codec.decode(raw, got, link.decoded);
  return true;
}

// Writes the front of `bytes` and removes what went out; true when all did.
bool write_front(Line& line, std::string& bytes) {
  if (bytes.empty()) return true;
  size_t put = raw_write(line, bytes.data(), bytes.size());
  bytes.erase(0, put);
  return bytes.empty();
}

}  // namespace

size_t telnet_line_read(Line& line, char* buf, size_t n) {
  TelnetLink& link = *line.telnet;
  if (n == 0) return 0;
  // Protocol bytes only (answers, no keys) read as nothing: they show no
  // caller at the keyboard.
  if (link.decoded.size() == link.decoded_at) read_piece(line, link);
  // An answer to what just came in goes out at once.
  telnet_line_send_waiting(line);
  return hand_out(link, buf, n);
}

bool telnet_line_send_waiting(Line& line) {
  TelnetLink& link = *line.telnet;
  // The rest of an escape first: nothing may come between its two bytes.
  if (!write_front(line, link.escape_rest)) return false;
  return write_front(line, link.codec.control());
}

size_t telnet_line_write(Line& line, const char* buf, size_t n) {
  TelnetLink& link = *line.telnet;
  if (!telnet_line_send_waiting(line) || n == 0) return 0;
  link.wire.clear();
  link.codec.encode(buf, n, link.wire);
  size_t put = raw_write(line, link.wire.data(), link.wire.size());
  if (put == link.wire.size()) return n;  // the usual case: all of it went out
  return link.codec.bytes_done(buf, n, put, link.escape_rest);
}

void telnet_line_flush_input(Line& line) {
  TelnetLink& link = *line.telnet;
  link.decoded.clear();
  link.decoded_at = 0;
  for (size_t read = 0; read < kPurgeLimit; read += kReadPiece) {
    if (!read_piece(line, link)) break;
    link.decoded.clear();
  }
  telnet_line_send_waiting(line);
}

bool telnet_line_output_waiting(const Line& line) {
  const TelnetLink& link = *line.telnet;
  return !line.hung_up && (!link.escape_rest.empty() || !link.codec.control().empty());
}

bool telnet_line_input_waiting(const Line& line) {
  const TelnetLink& link = *line.telnet;
  return link.decoded.size() > link.decoded_at;
}
