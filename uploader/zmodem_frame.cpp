/*
 * Encodes ZMODEM output into the encoder's byte vector: hex and binary headers and data
 * subpackets, each with its CRC. Every byte passes through zm_put_raw, so last_sent always holds
 * the byte as it went out, escape included. That record is what the carriage-return-after-'@' rule
 * reads. The encoder's flags, set from the receiver's ZRINIT, decide the escaping, the CRC width
 * and the trailing XONs.
 */
#include "uploader/zmodem_frame.h"

#include "uploader/crc.h"

void zm_position_bytes(uint32_t position, uint8_t header[4]) {
  // Little-endian; for example, 0x00012345 becomes 45 23 01 00.
  for (int i = 0; i < 4; ++i) header[i] = static_cast<uint8_t>(position >> (8 * i));
}

uint32_t zm_header_position(const uint8_t header[4]) {
  return static_cast<uint32_t>(header[0]) | static_cast<uint32_t>(header[1]) << 8 |
         static_cast<uint32_t>(header[2]) << 16 | static_cast<uint32_t>(header[3]) << 24;
}

void zm_put_raw(ZmodemEncoder& e, uint8_t byte) {
  e.out.push_back(byte);
  e.last_sent = byte;
}

namespace {

bool needs_escape(const ZmodemEncoder& e, uint8_t byte) {
  // (byte & 0x60) == 0 holds exactly for 0x00-0x1F and 0x80-0x9F.
  if (e.escape_controls && (byte & 0x60) == 0) return true;
  uint8_t low = byte & 0x7F;
  // In lean mode ZDLE is compared as a whole byte, so 0x98 passes unescaped, while XON and XOFF
  // are escaped with either top bit.
  if (e.lean) return byte == ZDLE || low == XON || low == XOFF;
  return low == ZDLE || low == 0x10 || low == XON || low == XOFF ||
         (low == '\r' && (e.last_sent & 0x7F) == '@');
}

}  // namespace

void zm_put_escaped(ZmodemEncoder& e, uint8_t byte) {
  bool escape = needs_escape(e, byte);
  if (escape) {
    zm_put_raw(e, ZDLE);
    // For example, XON 0x11 goes out as 0x18 0x51.
    zm_put_raw(e, byte ^ 0x40);
  } else {
    zm_put_raw(e, byte);
  }
}

namespace {

void put_hex_byte(ZmodemEncoder& e, uint8_t byte) {
  static const char digits[] = "0123456789abcdef";
  zm_put_raw(e, static_cast<uint8_t>(digits[byte >> 4]));
  zm_put_raw(e, static_cast<uint8_t>(digits[byte & 0x0F]));
}

void put_crc32(ZmodemEncoder& e, uint32_t reg) {
  // The register is inverted and sent low byte first, each byte escaped.
  uint32_t crc = ~reg;
  for (int i = 0; i < 4; ++i) zm_put_escaped(e, static_cast<uint8_t>(crc >> (8 * i)));
}

}  // namespace

void zm_put_hex_header(ZmodemEncoder& e, int type, const uint8_t header[4]) {
  zm_put_raw(e, ZPAD);
  zm_put_raw(e, ZPAD);
  zm_put_raw(e, ZDLE);
  zm_put_raw(e, ZHEX);
  uint8_t t = static_cast<uint8_t>(type);
  put_hex_byte(e, t);
  // The CRC-16 covers the type and the four header bytes, and goes out high byte first as hex
  // digits.
  uint16_t crc = crc16_update(0, t);
  for (int i = 0; i < 4; ++i) {
    put_hex_byte(e, header[i]);
    crc = crc16_update(crc, header[i]);
  }
  put_hex_byte(e, static_cast<uint8_t>(crc >> 8));
  put_hex_byte(e, static_cast<uint8_t>(crc));
  zm_put_raw(e, '\r');
  zm_put_raw(e, '\n');
  if (type != ZACK && type != ZFIN) zm_put_raw(e, XON);
}

void zm_put_binary_header(ZmodemEncoder& e, int type, const uint8_t header[4]) {
  zm_put_raw(e, ZPAD);
  zm_put_raw(e, ZDLE);
  zm_put_raw(e, e.crc32 ? ZBIN32 : ZBIN);
  uint8_t t = static_cast<uint8_t>(type);
  zm_put_escaped(e, t);
  for (int i = 0; i < 4; ++i) zm_put_escaped(e, header[i]);
  if (e.crc32) {
    // The CRC-32 starts from an all-ones register and covers the type and then the four bytes.
    uint32_t reg = crc32_update(0xFFFFFFFFu, t);
    reg = crc32_register(header, 4, reg);
    put_crc32(e, reg);
  } else {
    uint16_t crc = crc16(header, 4, crc16_update(0, t));
    zm_put_escaped(e, static_cast<uint8_t>(crc >> 8));
    zm_put_escaped(e, static_cast<uint8_t>(crc));
  }
}

bool zm_put_data(ZmodemEncoder& e, const uint8_t* data, size_t count, uint8_t end) {
  // The extra count/16 + 16 is only a guess at room for escapes and the trailer; if more is
  // needed, the vector grows.
  e.out.reserve(e.out.size() + count + count / 16 + 16);
  for (size_t i = 0; i < count; ++i) zm_put_escaped(e, data[i]);
  zm_put_raw(e, ZDLE);
  zm_put_raw(e, end);
  if (e.crc32) {
    uint32_t reg = crc32_register(data, count);
    // The CRC covers the end character but not the ZDLE before it.
    reg = crc32_update(reg, end);
    put_crc32(e, reg);
  } else {
    uint16_t crc = crc16_update(crc16(data, count), end);
    zm_put_escaped(e, static_cast<uint8_t>(crc >> 8));
    zm_put_escaped(e, static_cast<uint8_t>(crc));
  }
  bool xon = end == ZCRCW || (e.crc32 && !e.lean);
  if (xon) {
    zm_put_raw(e, XON);
    return true;
  }
  return false;
}
