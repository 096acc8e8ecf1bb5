// A ZmodemLine over a terminal device (a pseudo-terminal in tests).
//
// A pseudo-terminal takes any speed setting and passes bytes as fast as the
// far side reads them, queueing up to tens of kilobytes.  A serial port
// instead sends at its bit rate from a small kernel queue.  With a bit rate
// given, the line behaves like the port: put() returns once at most
// kQueueBytes are waiting for the wire, and drain() waits for the wire.
#pragma once

#include <cstdint>
#include <string>

#include "uploader/zmodem.h"

class TtyLine : public ZmodemLine {
 public:
  static constexpr int kQueueBytes = 4096;

  // Opens the device in raw mode; false when it cannot be opened.
  bool open_device(const std::string& path, long bits_per_second);
  ~TtyLine() override;

  int put(const uint8_t* bytes, size_t count) override;
  int get(int ticks) override;
  bool carrier() override;
  void discard_input() override;
  void discard_output() override;
  void drain(int ticks) override;
  void status(std::string_view text) override;
  void trace(std::string_view text) override;

  bool verbose = false;

 private:
  int64_t queued_bytes(int64_t now) const;
  int write_all(const uint8_t* bytes, size_t count);

  int fd_ = -1;
  long bps_ = 0;
  int64_t wire_free_ns_ = 0;  // when the emulated wire has sent all it was given
  uint8_t rx_[4096];
  size_t rx_head_ = 0, rx_tail_ = 0;
  bool hung_up_ = false;
};
