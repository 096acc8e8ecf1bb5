// Line output and input of the script layer, and the user-break test.
#include <cstdio>
#include <cstdlib>

#include "platform/system_log.h"
#include "uploader/debug_windows.h"
#include "uploader/script.h"
#include "uploader/serial_port.h"

namespace {

// The line failed under the call: said where the call's messages go, with
// the device named, and logged.  The ZIP of the batch does not stay behind
// (uploader/unsent_zip.h).
[[noreturn]] void port_failure(const char* what, int port, int code) {
  std::string words = sio_port_words(port);
  trace_text(format_text("%s Error: COM%d: ", what, port + 1));
  if (script_debug()) {
    trace_text(sio_error_text(code));
  } else {
    SioPrintError(code);
  }
  trace_text("\n");
  show_message("  " + words + "\n");
  std::string text = sio_error_text(code);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  system_log(LogLevel::error, std::string("the modem's line failed during the call: ") + what + ": " + text + " (" +
                                  words + "); the checks stay in their table for the next run");
  SioClosePort(port);
  std::fflush(stdout);
  std::exit(1);
}

}  // namespace

void line_put(int port, int byte) {
  int rc = SioPutc(port, static_cast<uint8_t>(byte));
  if (rc < 0) port_failure("SioPutc", port, rc);
}

int line_get(int port, int ticks) {
  int rc = SioGetc(port, ticks);
  if (rc < -1) port_failure("SioGetc", port, rc);
  return rc;
}

bool user_break() {
  if (!SioKeyAvailable() && !SioBreakPending()) return false;
  trace_text("User BREAK\n");
  return true;
}
