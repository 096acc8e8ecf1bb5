// The sysop's keys at the local keyboard (function keys and Alt keys, as PC
// key words from door/local_keys.h):
//
//   Alt-H  next status page        F5   the sysop's shell
//   F8     send the caller back    F9   local display on / off
//   F10    chat with the caller
//   Alt-N, Alt-X  the sysop-next mark; F3 printer, F4 page bell, F7 caller
//                 alarm (none of these five with DOOR.SYS or CALLINFO.BBS,
//                 where they reach the store as extended keys)
//
// door_start installs sysop_key as the key poll's handler (door/key_poll.h),
// so the keys act wherever the door polls the keyboard: during any input,
// while a write waits for the line, and during chat.
#pragma once

#include <cstdint>

// True when key_word was a sysop key and has been acted on; any other key
// reaches the store as door_extended_key.
bool sysop_key(uint16_t key_word);
