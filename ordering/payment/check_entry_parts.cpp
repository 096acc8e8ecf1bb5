/*
 * Helpers for the check-entry screens, all working through the shared door_session input buffer
 * and the door's cursor calls. Prompts are drawn on row 23 and help text fills rows 16 to 21. Each
 * prompt clears what it used before returning. ask_field leaves the capitalised answer in
 * door_input_buffer, where answered_abort and current_answer read it, so those two must follow the
 * ask they test. Every prompt checks door_exiting afterwards and ends the call through leave_store
 * when the caller has gone.
 */
#include "door/door.h"
#include "ordering/payment/check_entry_parts.h"
#include "ordering/payment/check_rules.h"
#include "call/answer_number.h"
#include "call/leave.h"
#include "call/screen_file.h"

namespace {

constexpr int16_t kPromptRow = 23;
constexpr int16_t kHelpFirstRow = 16;
constexpr int16_t kHelpLastRow = 21;

}  // namespace

void empty_input() { door_session.door_input_buffer[0] = 0; }

std::string current_answer() { return door_session.door_input_buffer; }

void clear_help_area() {
  for (int16_t row = kHelpFirstRow; row <= kHelpLastRow; ++row) door_clear_line(row);
}

void leave_if_gone() {
  if (door_session.door_exiting) leave_store();
}

void show_help(std::string_view file, bool pause) {
  door_gotoxy(17, 1);
  show_screen_file(file);
  if (!pause) return;
  door_clear_line(kPromptRow);
  door_gotoxy(kPromptRow, 1);
  door_set_colour(10);
  door_press_enter();
  leave_if_gone();
}

std::string ask_field(std::string_view prompt, int16_t max) {
  std::string answer;
  for (;;) {
    empty_input();
    door_gotoxy(kPromptRow, 1);
    door_clear_eol();
    door_set_colour(15);
    door_gotoxy(kPromptRow, 1);
    door_puts_codes(prompt);
    TypedLine typed = door_input(door_session.door_input_buffer, max);
    answer = typed.text;
    capitalise(answer);
    // Writing the capitalised text back into the buffer is what lets answered_abort and
    // current_answer see it afterwards.
    set_text(door_session.door_input_buffer, answer);
    // Only a blank answer repeats the ask; door_exiting also breaks out, so a caller who has gone
    // is not asked again.
    if (!typed.blank() || door_session.door_exiting) break;
  }
  leave_if_gone();
  door_clear_line(kPromptRow);
  return answer;
}

bool answered_abort() { return door_session.door_input_buffer[0] == '@'; }

long review_choice() {
  door_gotoxy(kPromptRow, 1);
  empty_input();
  door_clear_line(kPromptRow);
  door_set_colour(15);
  door_gotoxy(kPromptRow, 1);
  door_puts_codes("@X0EPress <@X0FENTER@X0E> to @X0Fcontinue@X0E or @X0FITEM NUMBER@X0E to change? ");
  TypedLine typed = door_read_command();
  leave_if_gone();
  // The help area is cleared only after the typed command has been read and turned into a number.
  long n = answer_number(typed.text);
  clear_help_area();
  return n;
}
