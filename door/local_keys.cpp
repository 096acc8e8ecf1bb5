#include "door/local_keys.h"

#include <cstring>

namespace {

// PC scan codes of the letters A-Z, for Alt + letter.
constexpr uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

struct Sequence {
  const char* text;  // after ESC
  uint16_t key;
};

// xterm, VT220, rxvt and Linux console spellings.
constexpr Sequence kSequences[] = {
    {"[A", KEY_UP},      {"[B", KEY_DOWN},    {"[C", KEY_RIGHT},   {"[D", KEY_LEFT},
    {"OA", KEY_UP},      {"OB", KEY_DOWN},    {"OC", KEY_RIGHT},   {"OD", KEY_LEFT},
    {"[H", KEY_HOME},    {"[F", KEY_END},     {"OH", KEY_HOME},    {"OF", KEY_END},
    {"[1~", KEY_HOME},   {"[7~", KEY_HOME},   {"[4~", KEY_END},    {"[8~", KEY_END},
    {"[2~", KEY_INS},    {"[3~", KEY_DEL},    {"[5~", KEY_PGUP},   {"[6~", KEY_PGDN},
    {"OP", KEY_F1},      {"OQ", KEY_F2},      {"OR", KEY_F3},      {"OS", KEY_F4},
    {"[11~", KEY_F1},    {"[12~", KEY_F2},    {"[13~", KEY_F3},    {"[14~", KEY_F4},
    {"[[A", KEY_F1},     {"[[B", KEY_F2},     {"[[C", KEY_F3},     {"[[D", KEY_F4},
    {"[[E", KEY_F5},     {"[15~", KEY_F5},    {"[17~", KEY_F6},    {"[18~", KEY_F7},
    {"[19~", KEY_F8},    {"[20~", KEY_F9},    {"[21~", KEY_F10},
};

// Length of the CSI or SS3 sequence at the start of `s` (after ESC), 0 when it
// is not complete yet.
size_t sequence_length(const std::string& s, size_t from) {
  size_t n = s.size() - from;
  if (n == 0) return 0;
  char first = s[from];
  if (first == 'O') return n >= 2 ? 2 : 0;
  if (first != '[') return 1;  // ESC + one character: Alt + key
  size_t i = from + 1;
  if (i < s.size() && s[i] == '[') {  // Linux console F1-F5: ESC [ [ letter
    return i + 1 < s.size() ? 3 : 0;
  }
  for (; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x40 && c <= 0x7E) return i - from + 1;
    if (i - from > 16) return i - from + 1;  // nonsense: give up on it
  }
  return 0;
}

}  // namespace

uint16_t alt_letter_key(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return 0;
  return static_cast<uint16_t>(kLetterScan[letter - 'A'] << 8);
}

uint16_t LocalKeyDecoder::next_key() {
  if (pending_.empty()) {
    flush_ = false;
    return 0;
  }
  unsigned char first = static_cast<unsigned char>(pending_[0]);
  if (first != 27) {
    pending_.erase(0, 1);
    // NUL from the terminal (Ctrl-Space, Ctrl-@) is no key here: the PC used
    // it to start extended keys.
    return first == 0 ? next_key() : first;
  }
  size_t len = sequence_length(pending_, 1);
  if (len == 0) {
    if (!flush_) return 0;
    // The rest never came: ESC alone is the Escape key.
    pending_.erase(0, 1);
    return 27;
  }
  std::string body = pending_.substr(1, len);
  pending_.erase(0, len + 1);
  for (const Sequence& s : kSequences) {
    if (body == s.text) return s.key;
  }
  if (body.size() == 1) {
    uint16_t alt = alt_letter_key(body[0]);
    if (alt) return alt;
    if (body[0] == 27) return 27;  // ESC ESC: one Escape key, then another
  }
  return next_key();  // a sequence this door has no use for
}
