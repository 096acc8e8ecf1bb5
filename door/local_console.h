// The sysop's local console: the session in rows 1-23 and the status lines in
// rows 24-25 of a PC screen model (door/screen_model.h), drawn on the sysop's
// terminal (CP437 shown as UTF-8), and the sysop's keyboard.
//
// Where the sysop's screen is:
//   - the process's terminal, when it has one that is not the caller's line
//     (door/console_terminal.h);
//   - otherwise the node's console socket in the store directory, which the
//     console program qmart-console attaches to from any terminal
//     (door/console_viewers.h), as many as watch at once.
// Keys typed at either are the local keyboard: ordinary characters, and
// function, cursor and Alt keys as PC key words.  With neither, writes are
// dropped and no key ever arrives.
//
// Changes are drawn at most every few milliseconds while output streams, and
// always before the door sleeps.
#pragma once

#include <poll.h>

#include <cstdint>
#include <string_view>

#include "door/screen_model.h"

// Takes the terminal on fd (read and write; closed by local_console_close)
// as the console: raw keys (Ctrl-C still raises SIGINT, the PC's
// Ctrl-Break), clears it and draws the model.
bool local_console_open(int fd);
// Serves the console of `node` on its socket in the current directory
// instead; false when that cannot be (the call goes on without a console).
bool local_console_serve(std::string_view node);
// Draws what is pending, tells attached consoles the call has ended, and
// gives the terminal back as it was (cursor below the screen).
void local_console_close();
// True while a sysop can see the screen: the terminal, or an attached console.
bool local_console_active();
// The terminal's descriptor (-1 when the console is not a terminal of this
// process).
int local_console_fd();

// The model behind the console (exists without a terminal too).
ScreenModel& local_screen();

// Session output for the local screen; dropped while the display is off or
// nobody could see it.
void local_write(std::string_view bytes, bool interpret_ansi);
// Draws the model's changes now.
void local_console_flush();
// Clears the terminal and draws the whole model again.
void local_console_redraw();

// The next key: a character (1-255), a PC key word (low byte 0), or 0.
uint16_t local_console_key();
// Which console the last key came from: 0 the terminal, 1, 2, ... an
// attached console program.
int local_console_key_source();

// The event loop's side (door/events.h): work that is due (a drawing, the
// end of the wait for an escape sequence, consoles' time-outs), returning the
// milliseconds until more is due (-1: nothing); the descriptors to wait on;
// what arrived on them.
int local_console_turn();
size_t local_console_poll_fds(pollfd* fds, size_t room);
void local_console_polled(const pollfd* fds, size_t n);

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
