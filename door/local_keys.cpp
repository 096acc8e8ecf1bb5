#include "door/local_keys.h"

#include <string_view>

#include "platform/cp437.h"

namespace {

// PC scan codes of the letters A-Z, for Alt + letter.
constexpr uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Alt + 1 ... Alt + 9 are 0x78 ... 0x80, Alt + 0 is 0x81.
constexpr uint8_t kAltOneScan = 0x78;
constexpr uint8_t kAltZeroScan = 0x81;

// Function keys: F1-F10 plain, with Shift, Ctrl and Alt; F11-F12 the same.
constexpr uint8_t kF1Scan[4] = {0x3B, 0x54, 0x5E, 0x68};
constexpr uint8_t kF11Scan[4] = {0x85, 0x87, 0x89, 0x8B};

// The editing and cursor keys: plain (Shift gives the same), Ctrl, Alt.
enum class Cursor { home, up, pgup, left, right, end, down, pgdn, ins, del };
constexpr uint8_t kCursorScan[10][3] = {
    {0x47, 0x77, 0x97}, {0x48, 0x8D, 0x98}, {0x49, 0x84, 0x99}, {0x4B, 0x73, 0x9B}, {0x4D, 0x74, 0x9D},
    {0x4F, 0x75, 0x9F}, {0x50, 0x91, 0xA0}, {0x51, 0x76, 0xA1}, {0x52, 0x92, 0xA2}, {0x53, 0x93, 0xA3},
};

constexpr uint8_t kEsc = 27;
constexpr uint8_t kCsi8 = 0x9B;  // CSI of a terminal in 8-bit mode
constexpr uint8_t kSs38 = 0x8F;  // SS3 likewise
// A sequence longer than this is nonsense: it is dropped, not waited for.
constexpr size_t kLongestSequence = 32;
// Bytes typed ahead beyond this are dropped (a paste far larger than any
// answer the door asks for).
constexpr size_t kMostPending = 65536;
constexpr int kMaxParams = 4;

uint16_t word(uint8_t scan) { return static_cast<uint16_t>(scan << 8); }

// Which of the three shift columns a key takes: Alt, then Ctrl, then Shift.
int shift_column(KeyModifiers m) { return m.alt ? 3 : m.ctrl ? 2 : m.shift ? 1 : 0; }

uint16_t cursor_key(Cursor which, KeyModifiers m) {
  int column = m.alt ? 2 : m.ctrl ? 1 : 0;
  return word(kCursorScan[static_cast<int>(which)][column]);
}

// How far a key got: `length` bytes taken (0: not complete yet) giving `key`
// (0: nothing the door has a word for; the bytes are dropped).
struct Parsed {
  size_t length = 0;
  uint16_t key = 0;
};

// A control sequence's parameters and final byte.
struct Sequence {
  enum class Scan { complete, incomplete, broken } scan = Scan::incomplete;
  size_t end = 0;  // just past the final byte; where a broken one stopped
  char final = 0;
  int params[kMaxParams] = {};
  int count = 0;
  bool private_marker = false;

  int param(int i, int otherwise) const { return i < count && params[i] > 0 ? params[i] : otherwise; }
};

// Digits, ';' between parameters, ':' before sub-parameters (skipped), the
// private markers '<' to '?', intermediates, then a final byte.  rxvt's '$'
// (an intermediate by the standard) ends a key's sequence.
Sequence scan_sequence(std::string_view s, size_t from) {
  Sequence q;
  bool in_sub = false;
  for (size_t i = from; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (i - from >= kLongestSequence || c < 0x20 || c > 0x7E) {
      q.scan = Sequence::Scan::broken;
      q.end = i;
      return q;
    }
    if (c >= '0' && c <= '9') {
      if (q.count == 0) q.count = 1;
      int& p = q.params[q.count - 1];
      if (!in_sub && p < 100000) p = p * 10 + (c - '0');
    } else if (c == ';') {
      if (q.count == 0) q.count = 1;
      if (q.count < kMaxParams) ++q.count;
      in_sub = false;
    } else if (c == ':') {
      in_sub = true;
    } else if (c >= '<' && c <= '?') {
      q.private_marker = true;
    } else if (c >= 0x40 || (c == '$' && !q.private_marker)) {  // rxvt ends Shift keys with '$'
      q.final = static_cast<char>(c);
      q.end = i + 1;
      q.scan = Sequence::Scan::complete;
      return q;
    }
  }
  return q;
}

// A key given as a character code with shift keys (modifyOtherKeys, CSI u).
uint16_t character_key(int code, KeyModifiers m) {
  if (code <= 0 || code > 0x10FFFF) return 0;
  if (code < 128) {
    if (m.alt) return alt_letter_key(static_cast<char>(code));
    bool letter = (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z');
    if (m.ctrl && letter) return static_cast<uint16_t>(code & 0x1F);
    return static_cast<uint16_t>(code);
  }
  if (m.alt || m.ctrl) return 0;
  std::string utf8;
  auto cp = static_cast<uint32_t>(code);
  if (cp < 0x800) {
    utf8 += static_cast<char>(0xC0 | (cp >> 6));
  } else if (cp < 0x10000) {
    utf8 += static_cast<char>(0xE0 | (cp >> 12));
    utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  } else {
    return 0;  // nothing CP437 shows lies beyond the first plane
  }
  utf8 += static_cast<char>(0x80 | (cp & 0x3F));
  int byte = cp437_byte_of_glyph(utf8);
  return byte < 0 ? 0 : static_cast<uint16_t>(byte);
}

// ESC [ n ~ and rxvt's ESC [ n ^ / $ / @ (Ctrl, Shift, both).
uint16_t numbered_key(int n, KeyModifiers m) {
  switch (n) {
    case 1: case 7: return cursor_key(Cursor::home, m);
    case 2: return cursor_key(Cursor::ins, m);
    case 3: return cursor_key(Cursor::del, m);
    case 4: case 8: return cursor_key(Cursor::end, m);
    case 5: return cursor_key(Cursor::pgup, m);
    case 6: return cursor_key(Cursor::pgdn, m);
    case 23: return function_key(11, m);
    case 24: return function_key(12, m);
    default: break;
  }
  if (n >= 11 && n <= 15) return function_key(n - 10, m);
  if (n >= 17 && n <= 21) return function_key(n - 11, m);
  return 0;
}

// The keys named by a final letter alone, in CSI and SS3 sequences alike.
uint16_t lettered_key(char final, KeyModifiers m) {
  switch (final) {
    case 'A': return cursor_key(Cursor::up, m);
    case 'B': return cursor_key(Cursor::down, m);
    case 'C': return cursor_key(Cursor::right, m);
    case 'D': return cursor_key(Cursor::left, m);
    case 'H': return cursor_key(Cursor::home, m);
    case 'F': return cursor_key(Cursor::end, m);
    case 'P': case 'Q': case 'R': case 'S': return function_key(1 + final - 'P', m);
    default: return 0;
  }
}

uint16_t decode_csi(const Sequence& q, bool alt_prefix) {
  if (q.private_marker) return 0;  // reports and mouse events, not keys
  KeyModifiers m = KeyModifiers::from_parameter(q.param(1, 1));
  m.alt = m.alt || alt_prefix;
  switch (q.final) {
    case '~':
      if (q.param(0, 0) == 27) {  // modifyOtherKeys: 27 ; modifiers ; character
        KeyModifiers other = KeyModifiers::from_parameter(q.param(1, 1));
        other.alt = other.alt || alt_prefix;
        return character_key(q.param(2, 0), other);
      }
      return numbered_key(q.param(0, 0), m);
    case '^': m.ctrl = true; return numbered_key(q.param(0, 0), m);
    case '$': m.shift = true; return numbered_key(q.param(0, 0), m);
    case '@': m.ctrl = m.shift = true; return numbered_key(q.param(0, 0), m);
    case 'u': return character_key(q.param(0, 0), m);
    case 'Z': return KEY_SHIFT_TAB;
    default: return lettered_key(q.final, m);
  }
}

// The keypad in application mode (ESC O M is its Enter, ESC O p its 0).
uint16_t keypad_key(char final) {
  if (final == 'M') return '\r';
  if (final == 'X') return '=';
  if (final >= 'j' && final <= 'y') return static_cast<uint16_t>("*+,-./0123456789"[final - 'j']);
  return 0;
}

Parsed parse_csi(std::string_view s, size_t from, bool alt_prefix) {
  if (from < s.size() && s[from] == '[') {  // the Linux console's F1-F5: ESC [ [ A-E
    if (from + 1 >= s.size()) return {};
    char f = s[from + 1];
    KeyModifiers m;
    m.alt = alt_prefix;
    return {from + 2, f >= 'A' && f <= 'E' ? function_key(1 + f - 'A', m) : uint16_t{0}};
  }
  Sequence q = scan_sequence(s, from);
  if (q.scan == Sequence::Scan::incomplete) return {};
  if (q.scan == Sequence::Scan::broken) return {q.end, 0};
  return {q.end, decode_csi(q, alt_prefix)};
}

// ESC O, with the modifier either alone (ESC O 5 P) or after a 1 (ESC O 1;5 P).
Parsed parse_ss3(std::string_view s, size_t from, bool alt_prefix) {
  Sequence q = scan_sequence(s, from);
  if (q.scan == Sequence::Scan::incomplete) return {};
  if (q.scan == Sequence::Scan::broken) return {q.end, 0};
  KeyModifiers m = KeyModifiers::from_parameter(q.count >= 2 ? q.param(1, 1) : q.param(0, 1));
  m.alt = m.alt || alt_prefix;
  uint16_t key = lettered_key(q.final, m);
  return {q.end, key ? key : keypad_key(q.final)};
}

// What follows an ESC: a sequence, Alt + a key, or the Escape key itself.
Parsed parse_escape(std::string_view s) {
  if (s.size() < 2) return {};
  auto c = static_cast<unsigned char>(s[1]);
  if (c == '[') return parse_csi(s, 2, false);
  if (c == 'O') return parse_ss3(s, 2, false);
  if (c == kEsc) {  // Alt + a function or cursor key (tmux, screen, rxvt), or two Escapes
    if (s.size() < 3) return {};
    if (s[2] == '[') return parse_csi(s, 3, true);
    if (s[2] == 'O') return parse_ss3(s, 3, true);
    return {1, kEsc};
  }
  if (c >= 0x20 && c < 0x7F) return {2, alt_letter_key(static_cast<char>(c))};
  return {1, kEsc};  // Escape, then the control key on its own
}

// A UTF-8 character becomes its CP437 byte (dropped when CP437 has none); a
// byte that begins no UTF-8 character is taken as it is.
Parsed parse_utf8(std::string_view s) {
  auto b = static_cast<unsigned char>(s[0]);
  size_t n = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
  if (n == 0) return {1, b};
  for (size_t k = 1; k < n; ++k) {
    if (k >= s.size()) return {};
    if ((static_cast<unsigned char>(s[k]) & 0xC0) != 0x80) return {1, b};
  }
  int byte = cp437_byte_of_glyph(s.substr(0, n));
  return {n, byte < 0 ? uint16_t{0} : static_cast<uint16_t>(byte)};
}

Parsed parse_key(std::string_view s) {
  auto b = static_cast<unsigned char>(s[0]);
  if (b == kEsc) return parse_escape(s);
  if (b == kCsi8) return parse_csi(s, 1, false);
  if (b == kSs38) return parse_ss3(s, 1, false);
  if (b >= 0x80) return parse_utf8(s);
  // NUL (Ctrl-Space, Ctrl-@) is no key here: the PC used it to start
  // extended keys.
  return {1, b};
}

}  // namespace

KeyModifiers KeyModifiers::from_parameter(int parameter) {
  int bits = parameter > 1 ? parameter - 1 : 0;
  KeyModifiers m;
  m.shift = bits & 1;
  m.alt = (bits & 2) || (bits & 8);
  m.ctrl = bits & 4;
  return m;
}

uint16_t alt_letter_key(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter >= 'A' && letter <= 'Z') return word(kLetterScan[letter - 'A']);
  if (letter >= '1' && letter <= '9') return word(static_cast<uint8_t>(kAltOneScan + (letter - '1')));
  if (letter == '0') return word(kAltZeroScan);
  return 0;
}

uint16_t function_key(int n, KeyModifiers mods) {
  int column = shift_column(mods);
  if (n >= 1 && n <= 10) return word(static_cast<uint8_t>(kF1Scan[column] + (n - 1)));
  if (n == 11 || n == 12) return word(static_cast<uint8_t>(kF11Scan[column] + (n - 11)));
  return 0;
}

void LocalKeyDecoder::feed(const char* bytes, size_t n) {
  if (start_ > 0 && start_ * 2 >= pending_.size()) {
    pending_.erase(0, start_);
    start_ = 0;
  }
  size_t room = pending_.size() - start_ < kMostPending ? kMostPending - (pending_.size() - start_) : 0;
  pending_.append(bytes, n < room ? n : room);
}

uint16_t LocalKeyDecoder::next_key() {
  while (start_ < pending_.size()) {
    std::string_view s(pending_);
    s.remove_prefix(start_);
    Parsed p = parse_key(s);
    if (p.length == 0) {
      if (!flush_) return 0;
      p = {1, static_cast<unsigned char>(s[0])};  // the rest never came
    }
    start_ += p.length;
    if (p.key != 0) return p.key;
  }
  pending_.clear();
  start_ = 0;
  flush_ = false;
  return 0;
}
