/*
 * Maps code page 437 bytes to UTF-8 glyphs. Three tables cover bytes below 32, printable ASCII and
 * 128 to 255, and byte 127 is handled on its own. cp437_to_utf8 sends terminal control bytes
 * through raw and the rest through cp437_glyph. cp437_byte_of_glyph searches the high table
 * backwards from glyph to byte.
 */
#include "platform/cp437.h"

namespace {

const char* const kLow[32] = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼"};

const char* const kHigh[128] = {
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\xc2\xa0"};

// ASCII 32-126 are themselves; built once.
struct AsciiTable {
  // Each entry is one byte and a NUL, so a pointer into it is a C string; only 32 to 126 are ever
  // returned from it.
  char text[128][2];
  AsciiTable() {
    for (int i = 0; i < 128; ++i) {
      text[i][0] = static_cast<char>(i);
      text[i][1] = '\0';
    }
  }
};
// Filled once by its constructor during static initialization.
const AsciiTable kAscii;

}  // namespace

const char* cp437_glyph(uint8_t c) {
  if (c < 32) return kLow[c];
  if (c == 127) return "⌂";
  if (c < 128) return kAscii.text[c];
  return kHigh[c - 128];
}

std::string cp437_to_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char ch : text) {
    auto c = static_cast<uint8_t>(ch);
    switch (c) {
      // These bytes pass raw so the terminal acts on them. NUL and the other low bytes become
      // pictures.
      case 7: case 8: case 9: case 10: case 13: case 27:
        out += ch;
        break;
      default:
        if (c >= 32 && c < 127) out += ch;
        else out += cp437_glyph(c);
    }
  }
  return out;
}

// Searches only the 128 high entries by exact byte comparison, so ASCII and the low-byte pictures
// give -1.
int cp437_byte_of_glyph(std::string_view glyph) {
  for (int i = 0; i < 128; ++i) {
    if (glyph == kHigh[i]) return 128 + i;
  }
  return -1;
}
