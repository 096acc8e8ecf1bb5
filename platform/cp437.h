// Code page 437, the character set of BBS callers, shown on a UTF-8 terminal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The UTF-8 text of the glyph the PC shows for byte `c`.  Bytes 1-31 and 127
// give their PC pictures (smiley, card suits, arrows, ...); 0 gives a blank.
const char* cp437_glyph(uint8_t c);

// Translates CP437 text for a UTF-8 terminal.  Control bytes that terminals act
// on (BEL, BS, TAB, LF, CR, ESC) pass through unchanged; other bytes below 32
// show as their pictures.
std::string cp437_to_utf8(std::string_view text);

// The byte 128-255 whose glyph is the UTF-8 character `glyph` (what a UTF-8
// terminal sends for a key such as é or ░), or -1 when CP437 has no such
// character above ASCII.
int cp437_byte_of_glyph(std::string_view glyph);
