// The sysop's local console: the process's terminal when it has one that is
// not the caller's line.  It shows the session in rows 1-23 and the status
// lines in rows 24-25 by keeping a PC screen model (door/screen_model.h) and
// drawing its changes on the terminal (CP437 shown as UTF-8) whenever the door
// is about to wait.  Keys typed there are the local keyboard: ordinary
// characters, and function and cursor keys as PC key words.
//
// Without a terminal the console is inactive: writes are dropped and no key
// ever arrives.
#pragma once

#include <cstdint>
#include <string_view>

#include "door/screen_model.h"

// Takes the terminal on fd (read and write; closed by local_console_close)
// as the console: raw keys (Ctrl-C
// still raises SIGINT, the PC's Ctrl-Break), clears it and draws the model.
bool local_console_open(int fd);
// Draws what is pending, leaves the cursor below the screen and gives the
// terminal back as it was.
void local_console_close();
bool local_console_active();
int local_console_fd();

// The model behind the console (exists without a terminal too).
ScreenModel& local_screen();

// Session output for the local screen; dropped while the display is off or
// there is no terminal.
void local_write(std::string_view bytes, bool interpret_ansi);
// Draws the model's changes on the terminal.
void local_console_flush();
// Clears the terminal and draws the whole model again.
void local_console_redraw();

// Reads what the terminal sent into the key decoder.
void local_console_read();
// The next key: a character (1-255), a PC key word (low byte 0), or 0.
uint16_t local_console_key();
// Milliseconds to wait for the rest of an escape sequence (-1: nothing pending).
int local_console_ms_for_escape();
// The wait for the rest is over: a pending ESC becomes the Escape key.
void local_console_escape_timeout();

// Gives the terminal back as it was (for a program the door runs) and takes
// it again afterwards, drawing the whole screen anew.
void local_console_suspend();
void local_console_resume();

// The PC speaker: a bell on the terminal when switched on.
void local_console_speaker(bool on);

// The local bell: off while the sysop has the caller alarm toggled so (the
// bells of the session and the warning beeps then stay silent locally).  On
// at start-up; the sysop's toggle key sets it.
void local_console_set_bell_off(bool off);
bool local_console_bell_off();
