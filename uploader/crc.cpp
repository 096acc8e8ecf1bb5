/*
 * Computes the XMODEM CRC-16 and the reflected CRC-32 one byte at a time, each through a 256-entry
 * table built at compile time. The block functions fold the update over every byte from a given
 * start value, so a caller can chain blocks by passing the previous result.
 */
#include "uploader/crc.h"

#include <array>

namespace {

constexpr std::array<uint16_t, 256> make_crc16_table() {
  std::array<uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    // Entry i is byte i run through the register's top eight bits, so crc16_update consumes a
    // whole byte with one lookup and one shift.
    uint16_t crc = static_cast<uint16_t>(i << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    table[i] = crc;
  }
  return table;
}

constexpr std::array<uint32_t, 256> make_crc32_table() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t crc = i;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    table[i] = crc;
  }
  return table;
}

constexpr auto kCrc16Table = make_crc16_table();
constexpr auto kCrc32Table = make_crc32_table();

}  // namespace

uint16_t crc16_update(uint16_t crc, uint8_t byte) {
  return static_cast<uint16_t>((crc << 8) ^ kCrc16Table[((crc >> 8) ^ byte) & 0xFF]);
}

uint16_t crc16(const uint8_t* bytes, size_t count, uint16_t crc) {
  for (size_t i = 0; i < count; ++i) crc = crc16_update(crc, bytes[i]);
  return crc;
}

uint32_t crc32_update(uint32_t crc, uint8_t byte) {
  // The low byte of the register mixed with the input picks the entry, matching the reflected
  // table's bit order.
  return kCrc32Table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
}

uint32_t crc32_register(const uint8_t* bytes, size_t count, uint32_t crc) {
  for (size_t i = 0; i < count; ++i) crc = crc32_update(crc, bytes[i]);
  return crc;
}
