// The serial port library's error texts.
#include <cstdio>

#include "uploader/serial_port.h"

std::string sio_error_text(int code) {
  static const char* const texts[] = {
      "No error.",
      "Timeout waiting for I/O.",
      "Port not enabled.",
      "No buffer available.",
      "No such port.",
      "Expecting 'S', 'C', or 'R' as 2nd argument.",
      "Expecting 'A', 'C', or 'D' as 2nd argument.",
      "Bad parity code.",
      "Bad stop bits code.",
      "Bad wordlength code.",
      "Bad buffer size code.",
      "Bad baud rate code.",
      "LOOP_BACK test fails.",
      "UART undefined.",
      "Bad or missing UART.",
      "Port already enabled.",
      "ISR already in use",
      "No such IRQ",
      "ISR limit exceeded",
  };
  constexpr int count = sizeof texts / sizeof texts[0];
  const char* text = code <= 0 && code > -count ? texts[-code] : "No such error code.";
  return std::string(text) + "\r\n";
}

void SioPrintError(int code) {
  std::fputs(sio_error_text(code).c_str(), stdout);
  std::fflush(stdout);
}
