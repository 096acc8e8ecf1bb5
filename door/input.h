// Caller input.  Keys come from two places at once, the caller's line and the
// sysop's keyboard, and count alike (door/key_poll.h); the sysop's function
// keys act on the session instead (door/sysop_keys.h).
//
// Every routine here returns as soon as door_session.door_exiting is set
// (carrier lost, inactivity, time used up, sysop exit, Ctrl-Break): after any
// input the store tests door_exiting and, when set, leaves through
// leave_store().  While waiting for a key the door sleeps.
//
// A line read is handed back as a value and is also kept in
// door_session.door_input_buffer, the answer line that the store's routines
// pass on to each other (with the markers "A": abandoned, "Q": ask again,
// "F": a list is finished).  Typical use, a menu prompt with stacked answers
// ("7;3" or "7 3"):
//
//   TypedLine line = door_read_command();   // upper-cased
//   if (door_session.door_exiting) leave_store();
//   while (door_next_word()) use(door_session.door_word);
#pragma once

#include <cstdint>
#include <string>

#include "door/key_poll.h"

// A line as the caller typed it and how it ended.
struct TypedLine {
  std::string text;
  uint16_t extended_key = 0;  // the extended key that ended it; 0: Enter (or the call ended)

  // Nothing typed and no extended key: the caller only pressed Enter.
  bool blank() const { return text.empty() && extended_key == 0; }
};

// Line input into buf (maxlen characters at most, buf holds maxlen + 1): ends
// at Enter (not stored, not echoed), an extended key or door_exiting.  BS and
// DEL erase; other control codes are ignored; a key beyond maxlen rings the
// bell instead.  Echoes what is typed, or door_echo_char when that is set.
// Returns what buf holds.
TypedLine door_input(char* buf, int16_t maxlen);

// door_input into door_input_buffer (127 characters), upper-cased; returns
// the upper-cased line.
TypedLine door_read_command();

// The next word of door_input_buffer (separated by blanks and ';') into
// door_word: 1 when there was one, else 0 with door_word empty.  The first
// call after an input starts at the beginning.  The split works in place
// (door/word_splitter.h): do not use door_input_buffer as text after calling
// this.
int16_t door_next_word();

// True while door_input_buffer holds words not yet taken: a line just read,
// one partly split, or an answer a routine left there.  False once the words
// are used up or the buffer was emptied.
bool door_words_left();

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

// Internal to the door: forgets input state between sessions (tests).
void input_reset();
