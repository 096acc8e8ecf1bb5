// The ZMODEM sender's view of the uploader's line: the serial port through the
// script layer (a port error ends the program), the keyboard, the status line
// and the trace window.
#pragma once

#include <functional>

#include "uploader/zmodem.h"

class UploaderZmodemLine : public ZmodemLine {
 public:
  // `on_confirmed` runs when the receiver has confirmed the whole file.
  explicit UploaderZmodemLine(int port, std::function<void()> on_confirmed = {})
      : port_(port), on_confirmed_(std::move(on_confirmed)) {}

  int put(const uint8_t* bytes, size_t count) override;
  int get(int ticks) override;
  bool carrier() override;
  void discard_input() override;
  void discard_output() override;
  void drain(int ticks) override;
  void wait_ticks(int ticks) override;
  int key() override;
  bool user_break() override;
  void status(std::string_view text) override;
  void trace(std::string_view text) override;
  std::string read_line(int max_length) override;
  void file_confirmed(std::string_view name) override;

 private:
  int port_;
  std::function<void()> on_confirmed_;
};
