// How a stored value looks in the text form.  The records hold CP437 bytes
// (what callers' terminals show); the text form is UTF-8, so "Café" in the
// text is the byte 0x82 in the record.  Any byte can also be written as \xNN
// (two hex digits), which the dump uses for control bytes, for blanks at either
// end of a value, for a lone "#" that would start a comment, and for a backslash
// that would otherwise read as such an escape.  Any other backslash is itself:
// C:\QMART\CHECKS\ needs no doubling.
#pragma once

#include <string>
#include <string_view>

// Turns the text form of a value into the stored bytes.  False, with a reason
// in `error`, for text that is not UTF-8, a character CP437 lacks, or a NUL
// (written \x00 or as the byte itself).
bool decode_text_value(std::string_view text, std::string& bytes, std::string& error);

// Turns stored bytes into their text form; decode_text_value() gives them back.
std::string encode_text_value(std::string_view bytes);
