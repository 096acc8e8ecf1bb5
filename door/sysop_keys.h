// The sysop's keys at the local keyboard (function keys and Alt keys, as PC
// key words from door/local_keys.h).
#pragma once

#include <cstdint>

// Called by the key poll for every extended key typed at the local keyboard.
// True when it was a sysop key and has been acted on; any other key reaches
// the store as door_extended_key.
bool sysop_key(uint16_t key_word);
