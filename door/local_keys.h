// The sysop's keyboard: a terminal sends function and cursor keys as escape
// sequences; the door knows them by their PC key words (scan code in the high
// byte, 0 in the low byte), as the PC BIOS reported them.
#pragma once

#include <cstdint>
#include <string>

// PC key words the door and the store know by name.
enum : uint16_t {
  KEY_F1 = 0x3B00, KEY_F2 = 0x3C00, KEY_F3 = 0x3D00, KEY_F4 = 0x3E00, KEY_F5 = 0x3F00,
  KEY_F6 = 0x4000, KEY_F7 = 0x4100, KEY_F8 = 0x4200, KEY_F9 = 0x4300, KEY_F10 = 0x4400,
  KEY_HOME = 0x4700, KEY_UP = 0x4800, KEY_PGUP = 0x4900, KEY_LEFT = 0x4B00,
  KEY_RIGHT = 0x4D00, KEY_END = 0x4F00, KEY_DOWN = 0x5000, KEY_PGDN = 0x5100,
  KEY_INS = 0x5200, KEY_DEL = 0x5300,
  KEY_ALT_H = 0x2300, KEY_ALT_N = 0x3100, KEY_ALT_X = 0x2D00,
};

// The PC key word of Alt + a letter (either case), or 0 for other characters.
uint16_t alt_letter_key(char letter);

// Turns the bytes a terminal sends into keys.  Feed bytes as they arrive and
// take keys while next_key() gives them.  A key is an ordinary character
// (1-255) or a PC key word (low byte 0).  An ESC that nothing follows stays
// pending until flush_pending() says the wait for the rest is over; then it is
// the Escape key (27).
class LocalKeyDecoder {
 public:
  void feed(const char* bytes, size_t n) { pending_.append(bytes, n); }
  // The next key, or 0 when none is complete yet.
  uint16_t next_key();
  // True while bytes wait that may begin an escape sequence.
  bool has_pending() const { return !pending_.empty(); }
  // Gives up waiting for the rest of a sequence: the pending bytes become keys.
  void flush_pending() { flush_ = true; }

 private:
  std::string pending_;
  bool flush_ = false;
};
