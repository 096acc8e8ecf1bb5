// Small helpers shared by the order dialogues: reading the caller's answer,
// pausing while the door keeps watching the line, numbers typed by callers.
#pragma once

#include <string>
#include <string_view>

// Reads one command line (upper-cased) into door_input_buffer and returns
// it; a caller who is gone ends the call here.
std::string read_answer();

// The answer line as text.
std::string_view answer();

// Its first character, or 0 when it is empty.
char first_answer_char();

// Empties the answer line, or puts a marker in it ("A": a dialogue was
// abandoned, "Q": ask again).
void set_answer(std::string_view text);

// The number at the start of a typed text, as atoi() reads it; text that is
// no number gives 0, and values beyond 16 bits are clamped.
int typed_number(std::string_view text);

// Waits the given seconds while the door keeps servicing the line; returns
// early when the call ends.
void order_wait_seconds(int seconds);

// A line on the sysop's local console only.
void local_message(std::string_view text);

// Writes text centred on a row: (80 - length) / 2 blanks first.
void write_centred(int row, std::string_view text);
