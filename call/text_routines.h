// Small text routines shared by the store and the order dialogues: building
// names, filling with blanks, trimming, searching and replacing.  Comparisons
// "without regard to case" fold only the letters a-z, as DOS did.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

// The parts one after another.
std::string concat(std::initializer_list<std::string_view> parts);

// True when the file (a DOS name) can be opened for reading.
bool file_exists(std::string_view name);

// Appends blanks until the text is at least n characters long.
void pad_right(std::string& text, size_t n);

// At most the first n characters of source.
void copy_at_most(std::string& destination, std::string_view source, size_t n);

// Cuts the text to n characters or pads it with blanks to exactly n.
void fit(std::string& text, size_t n);

// Removes trailing blanks, tabs, line feeds, carriage returns, vertical tabs
// and form feeds.
void trim_end(std::string& text);

// Removes the characters with codes 0 to 32 from the start (codes from 128 up
// stay), then trims the end as trim_end() does.
void trim(std::string& text);

// Removes every occurrence of c.
void remove_char(std::string& text, char c);

// Number of non-overlapping occurrences of word in text, without regard to
// case.  An empty word occurs nowhere.
size_t count_occurrences(std::string_view text, std::string_view word);

// Position of the first occurrence of word in text without regard to case, or
// std::string::npos.
size_t find_nocase(std::string_view word, std::string_view text);

// Replaces the first occurrence of word (found without regard to case) with
// replacement.  True when there was one.
bool replace_nocase(std::string& text, std::string_view word, std::string_view replacement);

// Replaces the first occurrence of token (exact match) with value.  Returns the
// position just after the inserted value, or std::string::npos when the token
// is absent, so a caller can go on searching after the value and never takes
// text it inserted for a token.
size_t replace_token(std::string& line, std::string_view token, std::string_view value);
