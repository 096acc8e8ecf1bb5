// Stacked answers: a caller who knows the menus types several answers on one
// line ("7;3" or "7 3"), and each prompt on the way takes the next word
// instead of asking.  The splitter walks one line and keeps its own place.
//
// It splits in place, as the door always has: the separator after a word
// becomes NUL, and the line's first byte is overwritten with the result of
// the last take (1: a word, 0: none left), so a line whose words are used up
// reads as empty to whoever looks at it as text.  Words are separated by
// blanks and ';'.
#pragma once

#include <cstddef>
#include <span>

class WordSplitter {
 public:
  // The next take starts at the beginning of the line (after every input).
  void restart() {
    started_ = false;
    used_up_ = false;
  }

  // Takes the next word of `line` (NUL-terminated within its size) into
  // `word` (cut to fit, always terminated).  True when there was one; false
  // at once for an empty line, which leaves `word` as it was.
  bool next(std::span<char> line, std::span<char> word);

  // A take since the last restart found no word left.
  bool used_up() const { return used_up_; }

 private:
  size_t position_ = 0;
  bool started_ = false;
  bool used_up_ = false;
};
