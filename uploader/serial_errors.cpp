// The serial port library's error texts.
#include <cstdio>

#include "platform/path_problem.h"
#include "uploader/serial_port.h"

// Library codes are zero or negative, and code -n picks entry n. Example: -4 gives "No such port."
// Positive codes and anything below -18 give "No such error code." Every text ends in "\r\n",
// which port_failure strips before logging.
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

// sio_device_path returns empty only for a port outside 0..3, hence the COM1 to COM4 wording.
// Otherwise the device is named, with path_problem's text appended when it reports one.
std::string sio_port_words(int port) {
  std::string com = "COM" + std::to_string(port + 1);
  std::string device = sio_device_path(port);
  if (device.empty()) return com + " is no port here: the ports are COM1 to COM4";
  std::string problem = path_problem(device);
  return "the device of " + com + " is " + device + (problem.empty() ? "" : ": " + problem);
}
