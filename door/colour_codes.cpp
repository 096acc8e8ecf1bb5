#include "door/colour_codes.h"

namespace {

const char* const kColourSequences[17] = {
    "\x1b[0m",    "\x1b[34;40m", "\x1b[0;32m", "\x1b[0;36m", "\x1b[0;31m",   "\x1b[0;35m",
    "\x1b[0;33m", "\x1b[0;37m",  "\x1b[1;30m", "\x1b[1;34m", "\x1b[1;32m",   "\x1b[1;36m",
    "\x1b[1;31m", "\x1b[1;35m",  "\x1b[1;33m", "\x1b[1;37m", "\x1b[0;30;47m"};

// PC colour order (blue = 1, red = 4) to ANSI order (red = 1, blue = 4).
const char kPcToAnsi[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};

// The value of a code digit.  'A'-'F' count as 2-7 (the character code minus
// 63): only the low three bits choose the colour, the brightness comes from the
// digit being above '7'.
int digit_value(char c, int otherwise) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 63;
  if (c >= 'a' && c <= 'f') return c - 'a' + 'A' - 63;
  return otherwise;
}

bool is_above_seven(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (c >= 'a' && c <= 'f') u = static_cast<unsigned char>(c - 'a' + 'A');
  return u > '7';
}

}  // namespace

const char* door_colour_sequence(int n) {
  if (n < 0 || n > 16) n = 7;
  return kColourSequences[n];
}

namespace {

constexpr size_t kSequenceSize = 12;

void append_sequence(std::string& out, char background, char foreground) {
  int blink = is_above_seven(background) ? 5 : 0;
  int bold = is_above_seven(foreground) ? 1 : 0;
  int low = blink < bold ? blink : bold;
  int high = blink < bold ? bold : blink;
  const char seq[kSequenceSize] = {'\x1b', '[', static_cast<char>('0' + low), ';',
                                   static_cast<char>('0' + high), ';', '3',
                                   kPcToAnsi[digit_value(foreground, 7) & 7], ';', '4',
                                   kPcToAnsi[digit_value(background, 0) & 7], 'm'};
  out.append(seq, kSequenceSize);
}

}  // namespace

std::string colour_code_sequence(char background, char foreground) {
  std::string seq;
  append_sequence(seq, background, foreground);
  return seq;
}

std::string expand_colour_codes(std::string_view text, bool colour) {
  std::string out;
  expand_colour_codes_into(out, text, colour);
  return out;
}

void expand_colour_codes_into(std::string& out, std::string_view text, bool colour) {
  out.clear();
  out.reserve(text.size() + text.size() / 2);
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    // Plain text up to the next '@' goes over in one piece.
    size_t at = text.find('@', i);
    if (at == std::string_view::npos) at = n;
    out.append(text.data() + i, at - i);
    i = at;
    if (i >= n) break;
    char c = text[i];
    if (i + 1 >= n) {  // a lone '@' at the end is shown
      out += c;
      break;
    }
    if (text[i + 1] == 'X') {
      if (i + 3 >= n) {  // "@X" cut short: shown as it stands
        out.append(text.substr(i));
        break;
      }
      if (colour) append_sequence(out, text[i + 2], text[i + 3]);
      i += 4;
    } else {
      out += c;
      out += text[i + 1];
      i += 2;
    }
    if (i < n) out += text[i++];  // copied without a look
  }
}
