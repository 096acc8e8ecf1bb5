#include "door/sysop_keys.h"

// The sysop console's keys (status pages, toggles, chat, shell, F8) arrive
// with the console itself; until then every extended key reaches the store.
bool sysop_key(uint16_t key_word) { return false; }
