// Caller output.  Everything goes to two places: the caller (queued on the
// line, door/port.h; never once the caller is gone) and the sysop's local
// screen (door/local_console.h; not while the display is off).  Texts are
// CP437 bytes.
//
// Output reaches the caller at once when the line has had nothing for 2 ms
// (as the kernel's tick clock counts them: a few ms);
// a burst of strings is gathered and handed over when the transmit queue
// fills or the door next polls a key or waits (door_inkey, door_check_abort,
// any input).  Before long work that polls no key, door_flush_output() sends
// what is queued.
//
// The store writes its texts through door_puts_codes(), which turns the "@X"
// colour codes into ANSI colour; layout uses the cursor helpers, which send
// nothing unless the caller has ANSI.
//
//   door_clear_screen();
//   door_gotoxy(23, 1);
//   door_set_colour(14);
//   door_puts_codes("@X0FEnter @X0Eselection@X07 - ");
#pragma once

#include <cstdint>
#include <string_view>

// Plain text: control characters act on the local screen (BEL, BS, CR, LF),
// ESC is not interpreted there.
void door_puts(std::string_view s);
// Text that may hold ANSI sequences, interpreted on the local screen too.
void door_puts_ansi(std::string_view s);
// One character.
void door_putc(char ch);
// CR LF.
void door_newline();
// Door colour 0-16 (others: 7); sent only when the caller takes colour.
void door_set_colour(int16_t n);
// ANSI cursor control is assumed from here on (the store sets it after start).
void door_set_ansi(int16_t flag);
// Cursor to (row, col), 1-based on 25 x 80; nothing outside it or without ANSI.
void door_gotoxy(int16_t row, int16_t col);
// Clears the screen (form feed for a caller without ANSI); nothing while the
// door is ending.
void door_clear_screen();
// Clears to the end of the line (ANSI only).
void door_clear_eol();
// Clears one row (ANSI only).
void door_clear_line(int16_t row);
// Erases n characters to the left ("\b \b" each).
void door_backspace(int16_t n);
// Text with "@X" colour codes (door/colour_codes.h).
void door_puts_codes(std::string_view s);
// Hands the line what is queued, without waiting for it to be sent.
void door_flush_output();
