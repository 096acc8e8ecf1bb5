// Caller input.  Keys come from two places at once, the caller's line and the
// sysop's keyboard, and count alike; the sysop's function keys act on the
// session instead (door/sysop_keys.h).
//
// Every routine here returns as soon as door_session.door_exiting is set
// (carrier lost, inactivity, time used up, sysop exit, Ctrl-Break): after any
// input the store tests door_exiting and, when set, leaves through
// leave_store().  While waiting for a key the door sleeps.
//
// Typical use, a menu prompt with stacked answers ("7;3" or "7 3"):
//
//   door_read_command();                 // line into door_input_buffer, upper-cased
//   if (door_session.door_exiting) leave_store();
//   while (door_next_word()) use(door_session.door_word);
#pragma once

#include <cstdint>

// One poll, never waits: the time check, a due status-line refresh, then a
// key from the local keyboard, else a byte from the caller.  Returns the
// character, 0 when nothing is waiting, or for a local extended key its key
// word (low byte 0; door_session.door_extended_key holds it too).  A caller's
// extended key (NUL + scan code) returns 13 with door_extended_key set.
int16_t door_inkey();

// Line input into buf (maxlen characters at most, buf holds maxlen + 1): ends
// at Enter (not stored, not echoed), an extended key or door_exiting.  BS and
// DEL erase; other control codes are ignored; a key beyond maxlen rings the
// bell instead.  Echoes what is typed, or door_echo_char when that is set.
void door_input(char* buf, int16_t maxlen);

// door_input into door_input_buffer (127 characters), upper-cased.
void door_read_command();

// The next word of door_input_buffer (separated by blanks and ';') into
// door_word: 1 when there was one, else 0 with door_word empty.  The first
// call after an input starts at the beginning.  The call overwrites the
// buffer's first byte with its result, so a buffer whose words are used up
// reads as empty: do not use door_input_buffer as text after calling this.
int16_t door_next_word();

// " Press (Enter) to continue: ", waits for Enter (other keys are dropped),
// then erases the prompt.
void door_press_enter();

// True (1) when the caller asked to stop a listing with Ctrl-K.  Polls one key
// (dropped unless it is Ctrl-K).
int16_t door_check_abort();

// Ctrl-K checking on: a Ctrl-K from the caller drops the output still queued
// (the kernel's too) and ends the write in progress.  Off again clears the
// abort flag.
void door_abort_enable();
void door_abort_disable();

// Waits until a key, a byte or a due tick wakes the door (for loops that poll
// door_inkey themselves).
void door_wait();

// Internal to the door: forgets input state between sessions (tests).
void input_reset();
