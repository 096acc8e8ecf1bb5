/*
 * Builds typed lines key by key on top of door_inkey, sleeping in door_wait when no key is there.
 * door_read_command upper-cases the line in door_input_buffer, which door_next_word then splits in
 * place through command_words. Each new input restarts command_words, so the first door_next_word
 * after it starts at the beginning. Ctrl-K checking is a flag in door_port, and door_check_abort
 * reads the resulting abort flag.
 */
#include "door/input.h"

#include <cstring>

#include "door/console_info.h"
#include "door/local_console.h"
#include "door/output.h"
#include "door/port.h"
#include "door/port_waits.h"
#include "door/session.h"
#include "door/watch.h"
#include "door/word_splitter.h"

namespace {

WordSplitter command_words;  // the stacked words of door_input_buffer

constexpr char kPressEnter[] = " Press (Enter) to continue: ";
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kDelete = 127;
constexpr uint8_t kCtrlK = 11;

void ring_bell() {
  // The sysop's console can mute its own bell; the caller always gets one.
  if (!local_console_bell_off()) local_write("\a", false);
  port_send_string("\a");
}

void echo(uint8_t c) {
  if (door_session.door_echo_char) {
    // A non-zero door_echo_char replaces every echoed character, while buf still keeps the real
    // text.
    door_putc(static_cast<char>(door_session.door_echo_char));
  } else {
    char s[2] = {static_cast<char>(c), 0};
    door_puts(s);
  }
}

}  // namespace

void input_reset() {
  key_poll_reset();
  command_words.restart();
}

TypedLine door_input(char* buf, int16_t maxlen) {
  if (maxlen < 0) maxlen = 0;
  command_words.restart();
  // Zeroing maxlen + 1 bytes keeps buf terminated at every step, so a backspace only clears the
  // byte it erases.
  std::memset(buf, 0, static_cast<size_t>(maxlen) + 1);
  console_info_prompt_begins(local_screen());
  int16_t len = 0;
  for (;;) {
    door_watch.status_refresh_due = false;
    DoorKey key = door_inkey();
    if (door_session.door_exiting) return {buf, 0};
    // An extended key that ends the line becomes extended_key; a plain Enter carries 0.
    if (key.ends_line()) return {buf, key.extended};
    if (key.none()) {
      door_wait();
      continue;
    }
    uint8_t c = key.character;
    if (c == kBackspace || c == kDelete) {
      if (len > 0) {
        door_backspace(1);
        buf[--len] = 0;
      }
      continue;
    }
    // Tested after BS and DEL so those two still erase.
    if (c < 32) continue;
    // With maxlen 9 and nine characters typed, the tenth rings the bell and is not stored.
    if (len >= maxlen) {
      ring_bell();
      continue;
    }
    buf[len++] = static_cast<char>(c);
    echo(c);
  }
}

TypedLine door_read_command() {
  TypedLine line = door_input(door_session.door_input_buffer, 127);
  // Only ASCII a to z change; bytes above 127 stay as typed.
  for (char* p = door_session.door_input_buffer; *p; ++p) {
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  }
  line.text = door_session.door_input_buffer;
  return line;
}

int16_t door_next_word() {
  return command_words.next(door_session.door_input_buffer, door_session.door_word) ? 1 : 0;
}

bool door_words_left() { return door_session.door_input_buffer[0] != 0 && !command_words.used_up(); }

void door_press_enter() {
  door_puts_ansi(kPressEnter);
  for (;;) {
    DoorKey key = door_inkey();
    if (door_session.door_exiting || key.is_enter()) break;
    if (key.none()) door_wait();
  }
  // Each unit writes a blank and moves two columns left, a net step of one; sizeof counts the NUL,
  // so it runs once more than the prompt's length.
  const char* unit = door_session.ansi ? " \x1b[2D" : " \b\b";
  for (size_t i = 0; i < sizeof kPressEnter; ++i) door_puts_ansi(unit);  // length + 1
}

int16_t door_check_abort() {
  DoorKey key = door_inkey();
  // Any other key polled here is lost.
  if (key.character == kCtrlK) return 1;
  return door_session.door_output_aborted ? 1 : 0;
}

void door_abort_enable() { door_port.abort_checking = true; }

void door_abort_disable() {
  door_port.abort_checking = false;
  // Cleared so the next listing does not start out aborted.
  door_session.door_output_aborted = false;
}
