/*
 * Every door text goes to the sysop's local screen and, unless door_remote_off marks the caller
 * gone, into the port's transmit queue. The local side always receives the text; the ANSI flag
 * only decides whether escapes are interpreted there. The cursor and clear helpers build ANSI
 * sequences and pass them through door_puts_ansi, so both screens see the same bytes.
 */
#include "door/output.h"

#include <string>

#include "door/colour_codes.h"
#include "door/local_console.h"
#include "door/port.h"
#include "door/port_waits.h"
#include "door/session.h"

namespace {

void to_caller(std::string_view s) {
  if (!door_session.door_remote_off) port_send_string(s);
}

}  // namespace

void door_puts(std::string_view s) {
  local_write(s, false);
  to_caller(s);
}

void door_puts_ansi(std::string_view s) {
  local_write(s, true);
  to_caller(s);
}

void door_putc(char ch) {
  local_write(std::string_view(&ch, 1), false);
  if (!door_session.door_remote_off) port_send_char(static_cast<uint8_t>(ch));
}

void door_newline() { door_puts("\r\n"); }

void door_set_colour(int16_t n) {
  // Without caller colour, every request falls back to 7, so the local screen also stays plain.
  // With colour on, n = 20 also becomes 7.
  if (!door_session.door_caller_colour || n < 0 || n > 16) n = 7;
  local_screen().set_attr(static_cast<uint8_t>(n));
  if (door_session.door_caller_colour) door_puts_ansi(door_colour_sequence(n));
}

void door_set_ansi(int16_t flag) { door_session.ansi = flag != 0; }

void door_gotoxy(int16_t row, int16_t col) {
  if (!door_session.ansi || row < 1 || row > 25 || col < 1 || col > 80) return;
  std::string seq = "\x1b[" + std::to_string(row) + ';' + std::to_string(col) + 'H';
  door_puts_ansi(seq);
}

void door_clear_screen() {
  if (door_session.door_exiting) return;
  if (door_session.ansi) {
    door_puts_ansi("\x1b[2J");
  } else {
    // A caller without ANSI gets a form feed, while the local screen is still cleared through its
    // ANSI interpreter.
    local_write("\x1b[2J", true);
    to_caller("\x0c");
  }
}

void door_clear_eol() {
  if (door_session.ansi) door_puts_ansi("\x1b[K");
}

void door_clear_line(int16_t row) {
  if (!door_session.ansi) return;
  door_gotoxy(row, 1);
  door_clear_eol();
}

void door_backspace(int16_t n) {
  for (int16_t i = 0; i < n; ++i) door_puts("\b \b");
}

void door_flush_output() {
  port_pump_transmit();
  local_console_flush();
}

void door_puts_codes(std::string_view s) {
  if (s.find('@') == std::string_view::npos) {  // most lines carry no code
    door_puts_ansi(s);
    return;
  }
  // Being static, the buffer keeps its capacity between calls. Its contents are overwritten on
  // each call.
  static std::string expanded;  // one buffer for the whole call
  expand_colour_codes_into(expanded, s, door_session.door_caller_colour);
  door_puts_ansi(expanded);
}
