// The message and status outputs of the script layer.
#include <cstdarg>
#include <cstdio>

#include "uploader/debug_windows.h"
#include "uploader/script.h"

namespace {
bool debug_on = false;
}

void script_set_debug(bool on) { debug_on = on; }
bool script_debug() { return debug_on; }

void show_message(std::string_view text) {
  if (debug_on) {
    window_write(WINDOW_MESSAGES, text);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// Unlike show_message, this does not test debug mode and always writes to window 2.
void status_line(std::string_view text) {
  window_clear(WINDOW_STATUS);
  window_write(WINDOW_STATUS, " ");
  window_write(WINDOW_STATUS, text);
}

void trace_text(std::string_view text) { window_write(WINDOW_TRACE, text); }

// Output past 511 characters is cut by vsnprintf, which still null-terminates the buffer, so the
// result holds at most 511 characters.
std::string format_text(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}
