// The modem script layer: bytes to and from the line (a port error ends the
// program), the user-break test, scripted sending with pacing and control
// codes, waiting for one of several texts, and the message outputs that use
// the debug windows.
#pragma once

#include <string>
#include <string_view>

// Debug mode: show_message writes into window 1 instead of standard output.
void script_set_debug(bool on);
bool script_debug();

// Sends one byte; on a port error reports it, closes the port and ends the
// program with exit code 1.
void line_put(int port, int byte);
// A byte, or -1 when none arrived within `ticks`.  Port errors end the
// program as line_put does.
int line_get(int port, int ticks);

// A key is waiting or the break flag is set; writes "User BREAK\n" to
// window 0.  The key stays waiting.
bool user_break();

// Sends `text`: "!" is a carriage return, "^" plus a character sends that
// character plus 192, a blank waits 4 more ticks, "~" waits 9 more ticks and
// sends a blank; every byte goes with its top bit cleared.  `pace` ticks pass
// before each character.  1 when all was sent, 0 when a user break stopped it.
int script_send(int port, int pace, std::string_view text);

// Waits up to `limit` ticks for one of the texts of `list` ("A|B|C").  Case
// mode 0 ignores case, 1 is exact.  '0' + the index of the text that arrived,
// or 0 on time-out or user break.
int script_await(int port, int limit, int case_mode, std::string_view list);

// Debug mode: into window 1; otherwise unchanged to standard output.
void show_message(std::string_view text);
// Window 2 cleared, then a blank and the text.
void status_line(std::string_view text);
// Into window 0 (dropped outside debug mode).
void trace_text(std::string_view text);

// Formatting helper for the messages.
std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
