#include "call/title.h"

#include <string>

#include "door/door.h"

namespace {

// CP437 box drawing.
const std::string kDouble(1, '\xCD');  // double horizontal
const char kTopLeft = '\xD5', kTopRight = '\xB8', kBottomLeft = '\xD4', kBottomRight = '\xBE';

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// A word with its initial in yellow and the rest in white.
std::string initial_word(const char* word) {
  return std::string("@X0E") + word[0] + "@X0F" + (word + 1);
}

}  // namespace

void title_screen() {
  door_clear_screen();
  door_gotoxy(4, 1);
  const std::string indent22(22, ' '), indent24(24, ' ');
  std::string text;
  text += indent22 + "@X0E" + kTopLeft + repeat(kDouble, 35) + kTopRight + "\r\n";
  text += indent24 + initial_word("Quillmart") + " " + initial_word("Online") + " " +
          initial_word("Shopping") + " " + initial_word("Store") + "\r\n";
  text += indent22 + "@X0E" + kBottomLeft + repeat(kDouble, 31) + "@X08(tm)@X0E" + kBottomRight + "\r\n";
  text += "\r\n";
  text += indent24 + "@X08Special Edition, release 02b\r\n";
  text += indent24 + "@X08Released December 2026\r\n";
  text += "\r\n\r\n\r\n@X07";
  door_puts_codes(text);
  door_set_colour(0);
  door_set_colour(15);
  door_gotoxy(11, 24);
  door_set_colour(7);
}

void farewell_logo() {
  std::string text;
  // Two lines make the whole logo: the name sits in the bottom border.
  text += std::string("  ") + kTopLeft + repeat(kDouble, 13) + kTopRight + "\r\n";
  text += std::string("  ") + kBottomLeft + kDouble + " Quillmart " + kDouble + kBottomRight +
          " Thank you for shopping with us!";
  door_puts(text);
}
