// The sysop's own terminal, when the door has one that is not the caller's
// line: raw keys (Ctrl-C still raises SIGINT, the PC's Ctrl-Break) decoded
// into PC keys (door/local_keys.h), and bytes written to it without ever
// stopping the call for long.  The local console (door/local_console.h)
// draws the screen on it.
#pragma once

#include <cstdint>
#include <string_view>

// Takes the terminal on fd (read and write; closed by terminal_close).
bool terminal_open(int fd);
// Gives the terminal back as it was and closes it.
void terminal_close();
bool terminal_active();
int terminal_fd();

// Writes everything, waiting a little for a slow terminal; a terminal that
// takes nothing for two seconds loses the rest rather than stopping the call.
void terminal_write(std::string_view bytes);

// Reads what the terminal sent into the key decoder.
void terminal_read();
// The next key: a character (1-255), a PC key word (low byte 0), or 0.
uint16_t terminal_key();
// Milliseconds to wait for the rest of an escape sequence (-1: nothing pending).
int terminal_ms_for_escape();
// The wait for the rest is over: a pending ESC becomes the Escape key.
void terminal_escape_timeout();

// Gives the terminal its own settings back (blocking, cooked) for a program
// that runs on it, and takes it again afterwards.
void terminal_suspend();
void terminal_resume();
