/*
 * Wraps the door calls every order step shares: reading an answer into door_input_buffer and
 * leaving the store when the door is exiting, turning typed text into a clamped 16-bit number,
 * pausing, console lines and centred rows.
 */
#include "ordering/order/order_prompts.h"

#include <string>

#include "call/leave.h"
#include "door/door.h"
#include "door/events.h"
#include "door/local_console.h"

std::string read_answer() {
  TypedLine line = door_read_command();
  if (door_session.door_exiting) leave_store();
  return line.text;
}

std::string_view answer() { return door_session.door_input_buffer; }

char first_answer_char() { return door_session.door_input_buffer[0]; }

void set_answer(std::string_view text) { set_text(door_session.door_input_buffer, text); }

int typed_number(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Capping at 32768 while digits accumulate keeps the long from overflowing on long input and
    // still lets -32768 through; e.g. 40000 gives 32767 and -40000 gives -32768.
    if (value > 32768) value = 32768;
  }
  if (negative) value = -value;
  if (value > 32767) value = 32767;
  if (value < -32768) value = -32768;
  return static_cast<int>(value);
}

void order_wait_seconds(int seconds) { door_run_for(seconds * 1000); }

void local_message(std::string_view text) {
  local_write(text, false);
  local_write("\r\n", false);
}

void write_centred(int row, std::string_view text) {
  door_gotoxy(static_cast<int16_t>(row), 1);
  long blanks = (80 - static_cast<long>(text.size())) / 2;
  if (blanks > 0) door_puts(std::string(static_cast<size_t>(blanks), ' '));
  door_puts_codes(text);
}
