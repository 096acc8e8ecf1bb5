/*
 * Wraps the line and the encoder for every protocol step. Output is built in the encoder's buffer
 * and flushed to the line, sometimes followed by a pause, and each read flushes first so nothing
 * queued waits behind it. The first failed put or lost carrier is kept in line_failure. From then
 * on puts are skipped and reads give ZM_NO_CARRIER.
 */
#include "uploader/zmodem_session.h"

#include <cstdarg>
#include <cstdio>

void zm_status(ZmodemSession& s, const char* format, ...) {
  char text[160];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  s.line.status(text);
}

void zm_flush(ZmodemSession& s) {
  std::vector<uint8_t>& out = s.encoder.out;
  if (out.empty()) return;
  // After a failure the bytes are dropped rather than retried, but the buffer is still cleared so
  // it cannot grow.
  if (s.line_failure == 0) {
    int result = s.line.put(out.data(), out.size());
    if (result < 0) s.line_failure = result;
  }
  out.clear();
}

void zm_pause(ZmodemSession& s, int ticks) {
  zm_flush(s);
  s.line.wait_ticks(ticks);
}

int zm_read_byte(ZmodemSession& s, int ticks) {
  zm_flush(s);
  if (s.line_failure != 0) return ZM_NO_CARRIER;
  int c = s.line.get(ticks);
  if (c >= 0) return c & 0xFF;
  if (c == ZM_TIMEOUT) {
    // Silence with the carrier up is an ordinary time-out; without the carrier the line is treated
    // as lost.
    if (s.line.carrier()) return ZM_TIMEOUT;
    c = ZM_NO_CARRIER;
  }
  // Carrier gone or a port error: either way nothing more will come.
  s.line_failure = c;
  return ZM_NO_CARRIER;
}

void zm_send_hex_header(ZmodemSession& s, int type, uint32_t position) {
  uint8_t header[4];
  zm_position_bytes(position, header);
  zm_put_hex_header(s.encoder, type, header);
  zm_flush(s);
}

void zm_send_binary_header_bytes(ZmodemSession& s, int type, const uint8_t header[4]) {
  zm_put_binary_header(s.encoder, type, header);
  if (type == ZDATA || s.streaming)
    zm_flush(s);  // the data follows at once
  else
    zm_pause(s, 3);
}

void zm_send_binary_header(ZmodemSession& s, int type, uint32_t position) {
  uint8_t header[4];
  zm_position_bytes(position, header);
  zm_send_binary_header_bytes(s, type, header);
}

void zm_send_data(ZmodemSession& s, const uint8_t* data, size_t count, uint8_t end) {
  if (zm_put_data(s.encoder, data, count, end) && !s.streaming)
    zm_pause(s, 1);
  else
    zm_flush(s);
}

void zm_cancel(ZmodemSession& s) {
  // Queued data is dropped first so the CANs are not stuck behind it.
  s.encoder.out.clear();
  s.line.discard_output();
  for (int i = 0; i < 8; ++i) {
    zm_put_raw(s.encoder, CAN);
    zm_pause(s, 2);
  }
  for (int i = 0; i < 10; ++i) zm_put_raw(s.encoder, '\b');
  zm_flush(s);
}
