// The two checksums of ZMODEM frames.
#pragma once

#include <cstddef>
#include <cstdint>

// The XMODEM CRC-16: polynomial 0x1021, not reflected, start value 0.
uint16_t crc16_update(uint16_t crc, uint8_t byte);
uint16_t crc16(const uint8_t* bytes, size_t count, uint16_t crc = 0);

// The IEEE 802.3 CRC-32, reflected.  crc32_update() works on the running
// register (start value 0xFFFFFFFF); the checksum sent is its complement.
uint32_t crc32_update(uint32_t crc, uint8_t byte);
uint32_t crc32_register(const uint8_t* bytes, size_t count, uint32_t crc = 0xFFFFFFFFu);

// The register left after running it over a block followed by its own
// complemented CRC, low byte first: a good block always leaves this value.
constexpr uint32_t kCrc32Residue = 0xDEBB20E3u;
