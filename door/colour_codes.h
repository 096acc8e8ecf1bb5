// The door's colours: colour numbers 0-16 with their ANSI sequences, and the
// in-text "@X" colour code ("@X" + background digit + foreground digit) that
// the store's texts and screen files carry.
#pragma once

#include <string>
#include <string_view>

// The ANSI sequence that selects door colour n (0-16).  Numbers outside that
// range give the sequence of colour 7.
const char* door_colour_sequence(int n);

// The 12-byte ANSI sequence of the colour code "@X" b f.  Digits are '0'-'9'
// and 'A'-'F'; a lower-case 'a'-'f' counts as its capital, any other character
// counts as 0 (background) or 7 (foreground).
std::string colour_code_sequence(char background, char foreground);

// Expands the colour codes of `text`: with `colour` each code becomes its
// sequence, without it the code's four characters are dropped.  The character
// right after a code, or after '@' and the character following it, is copied
// without being looked at, so "@X0F@X0E" gives the sequence of 0F and then the
// text "@X0E".  An "@X" cut short by the end of the text is copied as it is.
std::string expand_colour_codes(std::string_view text, bool colour);
// The same into `out` (cleared first), so a caller can keep one buffer.
void expand_colour_codes_into(std::string& out, std::string_view text, bool colour);
