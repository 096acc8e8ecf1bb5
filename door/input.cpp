#include "door/input.h"

#include <cstring>

#include "door/events.h"
#include "door/local_console.h"
#include "door/output.h"
#include "door/port.h"
#include "door/session.h"
#include "door/session_time.h"
#include "door/status_line.h"
#include "door/sysop_keys.h"
#include "door/watch.h"

namespace {

bool extended_pending = false;     // a local extended key ended the poll
bool caller_extended_half = false;  // a caller's NUL waits for its scan code
size_t word_scan = 0;               // 0: the next word search starts afresh
bool word_scan_started = false;

constexpr char kPressEnter[] = " Press (Enter) to continue: ";

bool is_separator(char c) { return c == ' ' || c == ';'; }

int16_t caller_key() {
  if (port_received() == 0) return 0;
  uint8_t b = port_receive();
  if (caller_extended_half) {
    if (b == 0x0E) return 0;  // skipped; the extended key stays pending
    caller_extended_half = false;
    door_session.door_extended_key = static_cast<uint16_t>(b << 8);
    return 13;
  }
  if (b == 0) {
    caller_extended_half = true;
    return 0;
  }
  return b;
}

}  // namespace

void input_reset() {
  extended_pending = false;
  caller_extended_half = false;
  word_scan = 0;
  word_scan_started = false;
}

void door_wait() {
  // A byte already queued (the second half of an extended key) needs no wait.
  if (port_received() == 0) door_service(-1);
}

int16_t door_inkey() {
  // Pick up what arrived, without waiting.
  if (port_received() == 0) door_service(0);
  // A call already ending keeps the reason it ends for.
  if (!door_session.door_exiting) door_time_check();
  if (door_watch.status_refresh_due) {
    door_watch.status_refresh_due = false;
    status_refresh();
  }
  door_session.door_extended_key = 0;
  extended_pending = false;

  for (;;) {
    uint16_t key = local_console_key();
    if (key == 0) break;
    watch_reset_idle();
    if (key & 0xFF) return static_cast<int16_t>(key);
    if (sysop_key(key)) break;
    door_session.door_extended_key = key;
    extended_pending = true;
    return static_cast<int16_t>(key);
  }
  return caller_key();
}

void door_input(char* buf, int16_t maxlen) {
  if (maxlen < 0) maxlen = 0;
  word_scan_started = false;
  std::memset(buf, 0, static_cast<size_t>(maxlen) + 1);
  int16_t len = 0;
  for (;;) {
    door_watch.status_refresh_due = false;
    int16_t key = door_inkey();
    if (door_session.door_exiting) return;
    if (extended_pending) return;
    if (key == 0) {
      door_wait();
      continue;
    }
    uint8_t c = static_cast<uint8_t>(key & 0xFF);
    if (c == 13) return;
    if (c == 8 || c == 127) {
      if (len > 0) {
        door_backspace(1);
        buf[--len] = 0;
      }
      continue;
    }
    if (c < 32) continue;
    if (len >= maxlen) {
      if (!door_watch.local_bell_off) local_write("\a", false);
      port_send_string("\a");
      continue;
    }
    buf[len++] = static_cast<char>(c);
    if (door_session.door_echo_char) {
      door_putc(static_cast<char>(door_session.door_echo_char));
    } else {
      char s[2] = {static_cast<char>(c), 0};
      door_puts(s);
    }
  }
}

void door_read_command() {
  door_input(door_session.door_input_buffer, 127);
  for (char* p = door_session.door_input_buffer; *p; ++p) {
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  }
}

int16_t door_next_word() {
  char* buf = door_session.door_input_buffer;
  constexpr size_t size = sizeof door_session.door_input_buffer;
  if (buf[0] == 0) return 0;
  if (!word_scan_started) {
    word_scan = 0;
    word_scan_started = true;
  }
  size_t i = word_scan;
  while (i < size && buf[i] != 0 && is_separator(buf[i])) ++i;
  int16_t result = 0;
  door_session.door_word[0] = 0;
  if (i < size && buf[i] != 0) {
    size_t start = i;
    while (i < size && buf[i] != 0 && !is_separator(buf[i])) ++i;
    size_t len = i - start;
    if (len > sizeof door_session.door_word - 1) len = sizeof door_session.door_word - 1;
    std::memcpy(door_session.door_word, buf + start, len);
    door_session.door_word[len] = 0;
    if (i < size && buf[i] != 0) buf[i++] = 0;  // the separator ends the word
    result = 1;
  }
  word_scan = i;
  buf[0] = static_cast<char>(result);
  return result;
}

void door_press_enter() {
  door_puts_ansi(kPressEnter);
  for (;;) {
    int16_t key = door_inkey();
    if (door_session.door_exiting) break;
    if ((key & 0xFF) == 13 && !extended_pending) break;
    if (key == 0) door_wait();
  }
  const char* unit = door_session.ansi ? " \x1b[2D" : " \b\b";
  for (size_t i = 0; i < sizeof kPressEnter; ++i) door_puts_ansi(unit);  // length + 1
}

int16_t door_check_abort() {
  int16_t key = door_inkey();
  if (key == 11) return 1;
  return door_session.door_output_aborted ? 1 : 0;
}

void door_abort_enable() { door_port.abort_checking = true; }

void door_abort_disable() {
  door_port.abort_checking = false;
  door_session.door_output_aborted = false;
}
