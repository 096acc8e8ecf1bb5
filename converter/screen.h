// The sysop's screen while 2qmart runs.  On a terminal, texts are placed at
// their rows and columns with ANSI sequences and the cursor is hidden until
// the end.  With the output redirected to a file or a pipe, the same texts come
// out as plain lines: a row's progress figures overwrite each other in one
// line that is written when the output moves to another row, and nothing is
// cleared, so the file reads as a log of the run.
#pragma once

#include <string_view>

// Starts the screen: on a terminal, clears it and hides the cursor.
void screen_start();

// Text written as it stands at the current place ("\r\n" and all).
void screen_text(std::string_view text);

// A question for the sysop.  With the output redirected to a file the
// question would be seen by nobody, so it is also written to the terminal on
// standard error when there is one.
void screen_question(std::string_view text);

// The sysop's answer to it.  A terminal has echoed it already; a file gets
// it written after the question, with a line end, so the log reads on.
void screen_answer(int first_char);

// Text at a column and row, both from 1.
void screen_at(int column, int row, std::string_view text);
void screen_number_at(int column, int row, long number, std::string_view after = {});

// Clears a row from column 1 and leaves the cursor there (terminal only).
void screen_clear_row(int row);

// Puts the cursor at a place (terminal only).
void screen_move(int column, int row);

// A progress character that only makes sense on a terminal.
void screen_spinner_at(int column, int row, char c);

// Writes out what is buffered (before waiting for input, and before ending).
void screen_flush();

// Flushes and shows the normal cursor again.  Every way out of the program
// passes here.
void screen_finish();

// Shows the cursor again from inside a signal handler (async-signal-safe).
// With `hide_again_later`, screen_rehide_cursor_from_signal() hides it again
// (for a stop with Ctrl-Z and the later continue).
void screen_restore_cursor_from_signal(bool hide_again_later = false);
void screen_rehide_cursor_from_signal();
