// F10: the sysop chats with the caller.  What the caller types shows on both
// screens in light green, what the sysop types in yellow; Enter from either
// side starts a new line.  Only the sysop's ESC ends the chat: neither the
// caller's ESC, nor the time limit, the inactivity watch or a lost carrier.
// The sysop's other keys still act meanwhile.
#pragma once

void sysop_chat();
