/*
 * Turns the refused-card list's text into entries, one for each line that is not blank once
 * trailing blanks, tabs and line ends are cut, and tests a card's digits against them as prefixes,
 * ignoring case. read_refused_cards reads the file and passes its text to refused_cards_from_text;
 * an unreadable file gives no list at all, which is not the same as an empty list.
 */
#include "ordering/payment/card_refused_list.h"

#include "platform/text_file.h"

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  if (prefix.size() > text.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (lower(text[i]) != lower(prefix[i])) return false;
  }
  return true;
}

bool is_trailing_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

RefusedCards refused_cards_from_text(std::string_view text) {
  RefusedCards list;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // When the last line has no newline, end is text.size() and pos passes the end, which stops
    // the loop. A text ending in "\n" stops at pos == size, so it adds no empty line.
    pos = end + 1;
    while (!line.empty() && is_trailing_space(line.back())) line.remove_suffix(1);
    if (!line.empty()) list.entries.emplace_back(line);
  }
  return list;
}

std::optional<RefusedCards> read_refused_cards(std::string_view dos_name) {
  std::optional<std::string> text = read_text_file(dos_name);
  if (!text) return std::nullopt;
  return refused_cards_from_text(*text);
}

// An empty list refuses nothing, and digits shorter than an entry never match it: entry "4123"
// refuses "4123456789012" but not "412".
bool card_is_refused(const RefusedCards& list, std::string_view digits) {
  for (const std::string& entry : list.entries) {
    if (starts_with_nocase(digits, entry)) return true;
  }
  return false;
}
