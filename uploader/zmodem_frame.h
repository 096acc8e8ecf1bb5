// ZMODEM framing: frame types, framing characters, and the encoder that
// turns headers and data into the bytes put on the line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum ZmodemFrameType : int {
  ZRQINIT = 0,
  ZRINIT = 1,
  ZACK = 3,
  ZFILE = 4,
  ZSKIP = 5,
  ZNAK = 6,
  ZABORT = 7,
  ZFIN = 8,
  ZRPOS = 9,
  ZDATA = 10,
  ZEOF = 11,
  ZFERR = 12,
  ZCRC = 13,
  ZCHALLENGE = 14,
  ZCAN = 16,
  ZCOMMAND = 18,
};

constexpr uint8_t ZPAD = '*';
constexpr uint8_t ZDLE = 0x18;
constexpr uint8_t CAN = 0x18;
constexpr uint8_t XON = 0x11;
constexpr uint8_t XOFF = 0x13;
constexpr uint8_t ZBIN = 'A';
constexpr uint8_t ZHEX = 'B';
constexpr uint8_t ZBIN32 = 'C';
constexpr uint8_t ZCRCE = 'h';
constexpr uint8_t ZCRCG = 'i';
constexpr uint8_t ZCRCQ = 'j';
constexpr uint8_t ZCRCW = 'k';

// ZRINIT flags in P3.
constexpr uint8_t ZRINIT_CANFDX = 0x01;   // receiver sends while it receives (full duplex)
constexpr uint8_t ZRINIT_CANOVIO = 0x02;  // receiver takes data while it writes to disk
constexpr uint8_t ZRINIT_CANFC32 = 0x20;  // receiver takes 32-bit CRCs
constexpr uint8_t ZRINIT_ESCCTL = 0x40;   // receiver wants every control character escaped

// ZFILE option in P3: resume an interrupted transfer.
constexpr uint8_t ZCRESUM = 3;

// Bytes on their way to the line, with what the escaping needs to remember.
//
// By default the escaping goes by a byte's low seven bits (ZDLE, 0x10, XON,
// XOFF, and a carriage return after "@", so Telenet-style networks pass the
// data) and every CRC-32 subpacket ends with an XON.  `lean` escapes only
// what a ZMODEM receiver itself needs (ZDLE, XON and XOFF with or without the
// top bit) and puts an XON only after ZCRCW, where the receiver stops to
// answer.
struct ZmodemEncoder {
  std::vector<uint8_t> out;
  uint8_t last_sent = 0;          // the last byte as it went on the line
  bool crc32 = false;             // binary headers and data carry CRC-32
  bool escape_controls = false;   // escape all of 0x00-0x1F and 0x80-0x9F too
  bool lean = false;
};

// A 32-bit position (or flags) as the four header bytes, P0 lowest.
void zm_position_bytes(uint32_t position, uint8_t header[4]);
uint32_t zm_header_position(const uint8_t header[4]);

// One byte unchanged, and one byte with the ZDLE escaping.
void zm_put_raw(ZmodemEncoder& e, uint8_t byte);
void zm_put_escaped(ZmodemEncoder& e, uint8_t byte);

// "**", ZDLE, "B", hex type, bytes and CRC-16, CR LF, and XON except after
// ZACK and ZFIN.
void zm_put_hex_header(ZmodemEncoder& e, int type, const uint8_t header[4]);

// "*", ZDLE, "A" or "C", then type, bytes and CRC, escaped.
void zm_put_binary_header(ZmodemEncoder& e, int type, const uint8_t header[4]);

// Escaped data, ZDLE and the end character, the escaped CRC over data and
// end; XON after every CRC-32 subpacket and after a CRC-16 ZCRCW one (lean:
// after ZCRCW only).  Returns true when an XON was added (the standard
// sender then pauses a tick).
bool zm_put_data(ZmodemEncoder& e, const uint8_t* data, size_t count, uint8_t end);
