/*
 * Adapts the ZMODEM sender's line calls to the uploader's serial port, keyboard and windows for
 * the port given at construction. Output goes out byte by byte and is then flushed; a timed-out
 * read with no carrier is reported as ZM_NO_CARRIER. A whole-file confirmation calls the optional
 * callback.
 */
#include "uploader/upload_zmodem_line.h"

#include "uploader/debug_windows.h"
#include "uploader/script.h"
#include "uploader/serial_port.h"

int UploaderZmodemLine::put(const uint8_t* bytes, size_t count) {
  // Every byte is sent before one flush, and the result is 0 in every case.
  for (size_t i = 0; i < count; ++i) line_put(port_, bytes[i]);
  sio_flush(port_);
  return 0;
}

int UploaderZmodemLine::get(int ticks) {
  int byte = line_get(port_, ticks);
  // A timeout with carrier lost becomes ZM_NO_CARRIER, so the sender can stop instead of waiting
  // again.
  if (byte == -1 && !SioCarrierPresent(port_)) return ZM_NO_CARRIER;
  return byte;
}

bool UploaderZmodemLine::carrier() { return SioCarrierPresent(port_) != 0; }

void UploaderZmodemLine::discard_input() { SioRxDiscard(port_); }

void UploaderZmodemLine::discard_output() { SioTxDiscard(port_); }

void UploaderZmodemLine::drain(int ticks) { sio_drain(port_, ticks); }

void UploaderZmodemLine::wait_ticks(int ticks) { SioWaitTicks(ticks); }

// -1 when no key is waiting.
int UploaderZmodemLine::key() { return SioKeyAvailable() ? SioKeyFetch() : -1; }

bool UploaderZmodemLine::user_break() { return ::user_break(); }

void UploaderZmodemLine::status(std::string_view text) { status_line(text); }

void UploaderZmodemLine::trace(std::string_view text) { trace_text(text); }

std::string UploaderZmodemLine::read_line(int max_length) {
  std::string text;
  window_read_line(WINDOW_STATUS, max_length, text);
  return text;
}

// The file name is not used; only the callback runs, when one was given.
void UploaderZmodemLine::file_confirmed(std::string_view) {
  if (on_confirmed_) on_confirmed_();
}
