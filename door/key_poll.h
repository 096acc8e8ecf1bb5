// The key poll: one key from the sysop's keyboard or the caller's line, as a
// value.  Both sources count alike; the sysop's function keys act on the
// session here and never reach the store: the poll hands every extended key
// of the sysop's keyboard to the sysop-key handler door_start installs
// (door/sysop_keys.h), which sits above the output and may write, chat or
// wait itself.
//
// The poll also keeps the session's clock: the time limit is checked and a
// due status-line refresh is drawn on every poll.  It sits above the event
// loop (door/events.h) and below everything that writes to the caller, so
// the port's waits can poll keys as the line input does.
#pragma once

#include <cstdint>

// One key from a poll.  A plain key has its character; an extended key (a
// cursor or function key) has its key word, scan code in the high byte.  A
// caller's extended key arrives as NUL and the scan code and also reads as
// Enter (character 13); one from the local keyboard has no character.
struct DoorKey {
  uint8_t character = 0;  // 0: no key, or a local extended key
  uint16_t extended = 0;  // the key word of an extended key, else 0
  bool from_sysop = false;  // typed at the sysop's keyboard

  bool none() const { return character == 0 && extended == 0; }
  bool is_enter() const { return character == 13; }
  // Enter or any extended key ends a typed line.
  bool ends_line() const { return is_enter() || extended != 0; }
  // The same key, wherever it was typed.
  bool operator==(const DoorKey& other) const {
    return character == other.character && extended == other.extended;
  }
};

// One poll, never waits: the time check, a due status-line refresh, then a
// key from the local keyboard, else a byte from the caller.  An extended key
// is also left in door_session.door_extended_key (0 after a poll without one).
DoorKey door_inkey();

// Waits until a key, a byte or a due tick wakes the door (for loops that poll
// door_inkey themselves).
void door_wait();

// Forgets a caller's extended key half received (between sessions, tests).
void key_poll_reset();

// What acts on the sysop's extended keys: true when the key was a sysop key
// and has been acted on; any other key reaches the store.
using SysopKeyHandler = bool (*)(uint16_t key_word);
// Installs the handler (nullptr: every extended key reaches the store).
void key_poll_set_sysop_keys(SysopKeyHandler handler);
