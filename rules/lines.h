// Splitting and joining the scrambled lines of QMART.WGT and QMART.PNT.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The first `count` lines of a text, unscrambled, without their line ends;
// missing lines come back empty.  A last line without a line end counts.
std::vector<std::string> unscrambled_lines(std::string_view text, size_t count);

// Scrambles the lines and joins them with LF line ends.  False, with a reason,
// when a scrambled line would not survive a text file.
bool scrambled_text(const std::vector<std::string>& lines, std::string& text, std::string& error);

// Writes text in DOS text mode, replacing the file atomically.
bool replace_rule_file(std::string_view dos_name, std::string_view text, std::string& error);
