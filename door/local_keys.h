// The sysop's keyboard: a terminal sends function, cursor and Alt keys as
// escape sequences and characters beyond ASCII as UTF-8; the door knows keys
// by their PC key words (scan code in the high byte, 0 in the low byte), as
// the PC BIOS reported them, and characters as CP437 bytes.
//
// The decoder reads what xterm and its kin (VTE, Konsole, kitty, foot), the
// Linux console, VT220-style terminals and rxvt, tmux and GNU screen send:
// modifiers in xterm's form (ESC [1;5P, ESC [15;2~), rxvt's (ESC [15^),
// Alt as an ESC in front of a key (ESC h, ESC ESC [15~), xterm's
// modifyOtherKeys (ESC [27;3;104~) and the CSI u form (ESC [104;3u), and
// the 8-bit CSI and SS3 of a terminal in 8-bit mode.  A key the PC had no
// word for is dropped.  The sysop console in the door and qmart-console
// both decode with it.
#pragma once

#include <cstdint>
#include <string>

// PC key words the door and the store know by name.
enum : uint16_t {
  KEY_F1 = 0x3B00, KEY_F2 = 0x3C00, KEY_F3 = 0x3D00, KEY_F4 = 0x3E00, KEY_F5 = 0x3F00,
  KEY_F6 = 0x4000, KEY_F7 = 0x4100, KEY_F8 = 0x4200, KEY_F9 = 0x4300, KEY_F10 = 0x4400,
  KEY_F11 = 0x8500, KEY_F12 = 0x8600,
  KEY_HOME = 0x4700, KEY_UP = 0x4800, KEY_PGUP = 0x4900, KEY_LEFT = 0x4B00,
  KEY_RIGHT = 0x4D00, KEY_END = 0x4F00, KEY_DOWN = 0x5000, KEY_PGDN = 0x5100,
  KEY_INS = 0x5200, KEY_DEL = 0x5300, KEY_SHIFT_TAB = 0x0F00,
  KEY_ALT_H = 0x2300, KEY_ALT_N = 0x3100, KEY_ALT_X = 0x2D00,
};

// The keyboard's shift keys as a terminal reports them (xterm's modifier
// parameter less one).
struct KeyModifiers {
  bool shift = false;
  bool alt = false;  // Meta counts as Alt
  bool ctrl = false;
  static KeyModifiers from_parameter(int parameter);
};

// The PC key word of Alt + a letter (either case) or a digit, or 0 for other
// characters.
uint16_t alt_letter_key(char letter);
// The PC key word of function key n (1-12) with its shift keys (Alt before
// Ctrl before Shift, as the BIOS chose), or 0 for other numbers.
uint16_t function_key(int n, KeyModifiers mods);

// Turns the bytes a terminal sends into keys.  Feed bytes as they arrive and
// take keys while next_key() gives them.  A key is an ordinary character
// (1-255, CP437) or a PC key word (low byte 0).  An ESC that nothing follows
// yet, or the first bytes of a UTF-8 character, stay pending until
// flush_pending() says the wait for the rest is over; then an ESC is the
// Escape key (27) and a cut UTF-8 character its bytes as they are.
class LocalKeyDecoder {
 public:
  void feed(const char* bytes, size_t n);
  // The next key, or 0 when none is complete yet.
  uint16_t next_key();
  // True while bytes wait that may begin an escape sequence.
  bool has_pending() const { return start_ < pending_.size(); }
  // Gives up waiting for the rest of a sequence: the pending bytes become keys.
  void flush_pending() { flush_ = true; }

 private:
  std::string pending_;
  size_t start_ = 0;  // bytes of pending_ already taken
  bool flush_ = false;
};
