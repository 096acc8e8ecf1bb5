// The refused-card list: the operator's text file "trashcan" in the store's
// directory, one card number or number prefix per line.  A card number that
// begins with any entry is refused and the call is ended.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view kRefusedCardFile = "trashcan";

// What the caller is told when the list cannot be read (no card is accepted
// then).
inline constexpr std::string_view kRefusedCardFileMessage = "Cannot open TRASHCAN file";

struct RefusedCards {
  std::vector<std::string> entries;  // trailing blanks, tabs and line ends removed; none empty
};

// The entries of the list's text (read in DOS text mode).  Blank lines refuse
// nothing.  A long line is one entry, whatever its length.
RefusedCards refused_cards_from_text(std::string_view text);

// The list in the file (a DOS name); empty when it cannot be read.
std::optional<RefusedCards> read_refused_cards(std::string_view dos_name);

// True when `digits` begins with an entry (compared without regard to case).
bool card_is_refused(const RefusedCards& list, std::string_view digits);
