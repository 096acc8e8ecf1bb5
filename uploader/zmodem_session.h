// The sender's state for one file, and the line operations every step uses.
#pragma once

#include <cstdint>
#include <vector>

#include "uploader/zmodem.h"
#include "uploader/zmodem_frame.h"

// Ticks the sender waits for any one byte of a reply.
constexpr int kZmodemCharTimeout = 180;

struct ZmodemSession {
  explicit ZmodemSession(ZmodemLine& l) : line(l) {}

  ZmodemLine& line;
  ZmodemEncoder encoder;           // also holds the CRC-32, escape-all and lean flags
  bool slow_link = false;
  ZmodemMode mode = ZmodemMode::standard;  // what the sysop asked for
  bool streaming = false;          // the receiver's ZRINIT allows the streaming mode
  int max_block = 1024;            // longest data subpacket
  uint32_t tx_pos = 0;             // position of the next data to send
  uint32_t rx_pos = 0;             // position carried by the last header received
  uint8_t rx_header[4] = {};       // P0-P3 of the last header received
  uint16_t rx_buffer_length = 0;   // from ZRINIT; 0: no limit
  int block_length = 1024;
  int good_blocks = 0;
  int blocks_needed = 1;
  int errors = 0;
  int window = 0;
  int line_failure = 0;            // first failed put (negative), sticky

  // Streaming: where the receiver confirmed it stands, and the ends of the
  // subpackets whose acknowledgement is still to come.
  uint32_t acked_pos = 0;
  std::vector<uint32_t> ack_requests;
};

// printf-style text on the status line.
void zm_status(ZmodemSession& s, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Puts what the encoder holds on the line.
void zm_flush(ZmodemSession& s);

// Flushes, then waits `ticks` ticks.
void zm_pause(ZmodemSession& s, int ticks);

// One received byte within `ticks` ticks: 0-255, ZM_TIMEOUT, or ZM_NO_CARRIER
// (the carrier is gone or the line failed).
int zm_read_byte(ZmodemSession& s, int ticks);

// Hex and binary headers, flushed; binary ones other than ZDATA are followed
// by a 3-tick pause (none when streaming).
void zm_send_hex_header(ZmodemSession& s, int type, uint32_t position);
void zm_send_binary_header(ZmodemSession& s, int type, uint32_t position);
void zm_send_binary_header_bytes(ZmodemSession& s, int type, const uint8_t header[4]);

// A data subpacket, flushed; one that ends with an XON is followed by a
// 1-tick pause (none when streaming).
void zm_send_data(ZmodemSession& s, const uint8_t* data, size_t count, uint8_t end);

// Cancels the transfer on the line: eight CANs 2 ticks apart, ten backspaces.
void zm_cancel(ZmodemSession& s);
