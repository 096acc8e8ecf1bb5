// Matching received bytes against the alternatives "A|B|C" of script_await.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class AwaitMatcher {
 public:
  static constexpr size_t kMaxListLength = 80;
  static constexpr int kMaxAlternatives = 10;

  // Keeps at most 80 characters of `list` and at most 10 alternatives.  Case
  // mode 0 ignores case, 1 is exact.
  AwaitMatcher(std::string_view list, int case_mode);

  // Feeds one received byte; the index of the alternative it completes, or -1.
  // Alternatives are tried in list order; a byte that breaks a partial match
  // is tried once more against the alternative's start.
  int feed(uint8_t byte);

  int count() const { return count_; }

 private:
  struct Alternative {
    size_t start = 0, length = 0, matched = 0;
  };
  bool advance(Alternative& alt, char byte);

  std::string list_;
  bool ignore_case_;
  Alternative alts_[kMaxAlternatives];
  int count_ = 0;
};
