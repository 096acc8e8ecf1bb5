#include "uploader/zmodem_header.h"

#include "uploader/crc.h"

namespace {

// Results of reading one byte of a binary header besides 0-255.
constexpr int kGotCancel = 0x200;
constexpr int kGotFrameEnd = 0x100;  // | the end character

constexpr int kMaxGarbage = 32;

bool is_flow_control(int c) { return (c & 0x7F) == XON || (c & 0x7F) == XOFF; }

// A byte outside binary headers: flow control dropped, 7 bits kept.
int read7(ZmodemSession& s) {
  for (;;) {
    int c = zm_read_byte(s, kZmodemCharTimeout);
    if (c < 0) return c;
    if (!is_flow_control(c)) return c & 0x7F;
  }
}

// A byte inside binary headers: flow control dropped, whole.
int read8(ZmodemSession& s) {
  for (;;) {
    int c = zm_read_byte(s, kZmodemCharTimeout);
    if (c < 0 || !is_flow_control(c)) return c;
  }
}

// A byte inside binary headers with ZDLE sequences decoded.
int read_escaped(ZmodemSession& s) {
  int c = read8(s);
  if (c != ZDLE) return c;
  c = read8(s);
  if (c < 0) return c;
  if (c == CAN) {
    for (int i = 0; i < 3; ++i) {
      c = read8(s);
      if (c < 0) return c;
      if (c != CAN) break;
      if (i == 2) return kGotCancel;
    }
  } else if (c >= ZCRCE && c <= ZCRCW) {
    return kGotFrameEnd | c;
  } else if (c == 'l') {
    return 0x7F;
  } else if (c == 'm') {
    return 0xFF;
  } else if ((c & 0x60) == 0x40) {
    return c ^ 0x40;
  }
  zm_status(s, "Bad escape sequence %x", c);
  return ZM_ERROR;
}

// Reads `count` header bytes with read_escaped().  0, or the failure (a
// cancel or frame end mark inside a header reads as ZM_ERROR).
int read_escaped_bytes(ZmodemSession& s, uint8_t* bytes, int count) {
  for (int i = 0; i < count; ++i) {
    int c = read_escaped(s);
    if (c < 0) return c;
    if (c > 0xFF) return ZM_ERROR;
    bytes[i] = static_cast<uint8_t>(c);
  }
  return 0;
}

int hex_digit(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

int read_hex_byte(ZmodemSession& s) {
  int high = read7(s);
  if (high < 0) return high;
  int low = read7(s);
  if (low < 0) return low;
  int h = hex_digit(high), l = hex_digit(low);
  if (h < 0 || l < 0) return ZM_ERROR;
  return h << 4 | l;
}

int accept(ZmodemSession& s, const uint8_t bytes[5]) {
  for (int i = 0; i < 4; ++i) s.rx_header[i] = bytes[i + 1];
  s.rx_pos = zm_header_position(s.rx_header);
  return bytes[0];
}

int crc_error(ZmodemSession& s, const char* label) {
  ++s.errors;
  zm_status(s, "%s%d", label, s.errors);
  return ZM_ERROR;
}

int read_binary16(ZmodemSession& s) {
  uint8_t bytes[7];
  int r = read_escaped_bytes(s, bytes, 7);
  if (r < 0) return r;
  uint16_t crc = crc16(bytes, 5);
  if (crc != (bytes[5] << 8 | bytes[6])) return crc_error(s, "Error(2)=");
  return accept(s, bytes);
}

int read_binary32(ZmodemSession& s) {
  uint8_t bytes[9];
  int r = read_escaped_bytes(s, bytes, 9);
  if (r < 0) return r;
  if (crc32_register(bytes, 9) != kCrc32Residue) return crc_error(s, "Error(3)=");
  return accept(s, bytes);
}

int read_hex(ZmodemSession& s) {
  uint8_t bytes[7];
  for (int i = 0; i < 7; ++i) {
    int c = read_hex_byte(s);
    if (c < 0) return c;
    bytes[i] = static_cast<uint8_t>(c);
  }
  uint16_t crc = crc16(bytes, 5);
  if (crc != (bytes[5] << 8 | bytes[6])) return crc_error(s, "Error(1)=");
  // The CR LF after it.
  int c = read7(s);
  if (c == '\r') c = read7(s);
  if (c == ZM_NO_CARRIER) return c;
  return accept(s, bytes);
}

int too_much_garbage(ZmodemSession& s) {
  ++s.errors;
  zm_status(s, "Header is unrecognizable. Errors=%d", s.errors);
  return ZM_ERROR;
}

}  // namespace

int zm_get_header(ZmodemSession& s) {
  int key = s.line.key();
  if (key == 24) {
    zm_cancel(s);
    zm_status(s, "Cancelled by USER");
    return ZCAN;
  }
  // What we sent must be on the wire before the wait for its answer starts.
  zm_flush(s);
  s.line.drain(kZmodemCharTimeout);
  return zm_read_header(s, -1);
}

int zm_read_header(ZmodemSession& s, int first) {
  int garbage = 0;
  for (;;) {
    int c = first >= 0 ? first : read7(s);
    first = -1;
    if (c < 0) return c;
    if (c == CAN) {
      // A run of CANs is the receiver cancelling.
      int count = 5;
      for (;;) {
        c = zm_read_byte(s, 1);
        if (c == ZM_TIMEOUT) {
          if (--count < 0) return ZCAN;
          continue;
        }
        if (c < 0) return c;
        c &= 0x7F;
        if (c != CAN) break;
        count -= 2;
        if (count < 0) return ZCAN;
      }
      if (c == ZCRCW) return ZM_ERROR;
      // Otherwise the byte is taken as if it followed a pad.
    } else if (c == ZPAD) {
      c = read7(s);
      if (c < 0) return c;
    } else {
      if (++garbage > kMaxGarbage) return too_much_garbage(s);
      continue;
    }
    // After a pad: more pads, or ZDLE and the header kind.
    while (c == ZPAD) {
      c = read7(s);
      if (c < 0) return c;
    }
    if (c == ZDLE) {
      c = read7(s);
      if (c < 0) return c;
      if (c == ZBIN) return read_binary16(s);
      if (c == ZHEX) return read_hex(s);
      if (c == ZBIN32) return read_binary32(s);
    }
    if (++garbage > kMaxGarbage) return too_much_garbage(s);
  }
}
