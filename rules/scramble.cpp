/*
 * XORs each character with its position's key letter but leaves a character equal to that letter
 * alone, since XOR would make it NUL.
 */
#include "rules/scramble.h"

std::string scramble_line(std::string_view line) {
  std::string out(line);
  for (size_t i = 0; i < out.size(); ++i) {
    char key = kRuleFileKey[i % kRuleFileKey.size()];
    if (out[i] != key) out[i] = static_cast<char>(out[i] ^ key);
  }
  return out;
}

bool scrambled_line_storable(std::string_view scrambled) {
  for (char c : scrambled) {
    if (c == '\n' || c == '\r' || c == '\x1a' || c == '\0') return false;
  }
  return true;
}
