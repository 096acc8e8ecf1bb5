/*
 * Accepts a GIFNAME only when each of its separator-delimited parts is a plain name, and returns
 * it prefixed with PIC\.
 */
#include "store/picture_file.h"

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool part_stays_below(std::string_view part) {
  return !part.empty() && part != "." && part != "..";
}

}  // namespace

std::optional<std::string> picture_file(std::string_view gifname) {
  // The set is built with length 2 so that the NUL is part of it.
  if (gifname.empty() || gifname.find_first_of(std::string_view(":\0", 2)) != std::string_view::npos)
    return std::nullopt;
  size_t start = 0;
  // The pass at i == size checks the last part. "CARS\RED.GIF" passes as "CARS" and "RED.GIF",
  // while "CARS\" fails on its empty last part.
  for (size_t i = 0; i <= gifname.size(); ++i) {
    if (i < gifname.size() && !is_separator(gifname[i])) continue;
    if (!part_stays_below(gifname.substr(start, i - start))) return std::nullopt;
    start = i + 1;
  }
  return "PIC\\" + std::string(gifname);
}
