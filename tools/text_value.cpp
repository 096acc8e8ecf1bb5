#include "tools/text_value.h"

#include <cstdint>
#include <cstdio>
#include <map>

#include "platform/cp437.h"

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_escape_at(std::string_view text, size_t i) {
  return i + 3 < text.size() && text[i] == '\\' && text[i + 1] == 'x' && hex_digit(text[i + 2]) >= 0 &&
         hex_digit(text[i + 3]) >= 0;
}

// UTF-8 glyph -> CP437 byte, for the bytes 0x80-0xFE.  0xFF (a no-break space,
// invisible in an editor) is only ever written as \xFF.
const std::map<std::string, uint8_t, std::less<>>& glyph_bytes() {
  static const std::map<std::string, uint8_t, std::less<>> table = [] {
    std::map<std::string, uint8_t, std::less<>> t;
    for (int b = 0x80; b < 0xFF; ++b) t.emplace(cp437_glyph(static_cast<uint8_t>(b)), static_cast<uint8_t>(b));
    return t;
  }();
  return table;
}

// Length of the UTF-8 sequence starting at text[i], 0 when it is not one.
size_t utf8_length(std::string_view text, size_t i) {
  auto lead = static_cast<unsigned char>(text[i]);
  size_t n = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
  if (lead >= 0xF5) n = 0;
  if (n == 0 || i + n > text.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
  }
  return n;
}

std::string escaped(uint8_t byte) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "\\x%02X", byte);
  return buffer;
}

// "U+20AC" for a valid UTF-8 sequence; the character itself is not echoed,
// since some (U+009B) are commands to a terminal.
std::string code_point_name(std::string_view sequence) {
  auto byte = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(sequence[k])); };
  uint32_t cp = sequence.size() == 2   ? ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F)
                : sequence.size() == 3 ? ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F)
                                       : ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) |
                                             ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(cp));
  return buffer;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool decode_text_value(std::string_view text, std::string& bytes, std::string& error) {
  bytes.clear();
  for (size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    if (is_escape_at(text, i)) {
      int value = hex_digit(text[i + 2]) * 16 + hex_digit(text[i + 3]);
      if (value == 0) {
        error = "\\x00 cannot be stored (it ends the text)";
        return false;
      }
      bytes += static_cast<char>(value);
      i += 4;
    } else if (c == 0) {
      // The stored text ends at a NUL: what followed it would be written but
      // never read, and a dump could not give it back.
      error = "a NUL byte cannot be stored (it ends the text); remove it";
      return false;
    } else if (c < 0x80) {
      bytes += static_cast<char>(c);
      ++i;
    } else {
      size_t n = utf8_length(text, i);
      if (n == 0) {
        error = "not UTF-8 text (write other bytes as \\xNN)";
        return false;
      }
      auto found = glyph_bytes().find(text.substr(i, n));
      if (found == glyph_bytes().end()) {
        error = "the character " + code_point_name(text.substr(i, n)) + " has no CP437 form";
        return false;
      }
      bytes += static_cast<char>(found->second);
      i += n;
    }
  }
  return true;
}

std::string encode_text_value(std::string_view bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    auto c = static_cast<uint8_t>(bytes[i]);
    bool at_end = i == 0 || i + 1 == bytes.size();
    if (c < 0x20 || c == 0x7F || c == 0xFF || (c == ' ' && at_end) ||
        (c == '#' && (i == 0 || is_blank(bytes[i - 1])) && (i + 1 == bytes.size() || is_blank(bytes[i + 1]))) || (c == '\\' && is_escape_at(bytes, i))) {
      text += escaped(c);
    } else if (c >= 0x80) {
      text += cp437_glyph(c);
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
}
