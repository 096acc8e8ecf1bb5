/*
 * Fills in the tokens of one template line: text values first, then @ITEMS@, then the amount
 * tokens. Each token is replaced at its first match only. A WorkLine edits the line in place and
 * records where inserted values lie, so text inside a value is never taken for a token. An amount
 * whose request says to drop the line empties the whole line.
 */
#include "ordering/documents/documents_tokens.h"

#include <utility>

// The amount tokens are worked out in this order on each line. One that drops the line stops the
// tokens after it from being requested.
const std::vector<std::string_view> kAmountTokens = {"@SUB_TOTAL@", "@BREAK@", "@TAX@",      "@VTAX@",     "@GST@",
                                                     "@PST@",       "@SHIPPING@", "@HANDLING@", "@TOTAL@"};

namespace {

// Only ASCII letters are folded.
char fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A template line being worked on, with the stretches that hold values put
// in so far: searches skip them.
class WorkLine {
 public:
  explicit WorkLine(std::string& text) : text_(text) {}

  size_t find(std::string_view token, bool any_case) const {
    if (token.empty() || token.size() > text_.size()) return std::string::npos;
    for (size_t at = 0; at + token.size() <= text_.size(); ++at) {
      // A match that would touch any inserted value is skipped, so tokens are found only in the
      // template's own text.
      if (overlaps_value(at, token.size())) continue;
      bool same = true;
      for (size_t i = 0; same && i < token.size(); ++i) {
        same = any_case ? fold(text_[at + i]) == fold(token[i]) : text_[at + i] == token[i];
      }
      if (same) return at;
    }
    return std::string::npos;
  }

  void replace(size_t at, size_t length, std::string_view value) {
    text_.replace(at, length, value);
    // Spans that start after the edit point move by the change in length: a 7-character token at 5
    // replaced by 3 characters moves a span at 20 to 16.
    long shift = static_cast<long>(value.size()) - static_cast<long>(length);
    for (auto& span : values_) {
      if (span.first > at) span.first = static_cast<size_t>(static_cast<long>(span.first) + shift);
    }
    // An empty value leaves nothing to guard, so no span is recorded.
    if (!value.empty()) values_.emplace_back(at, value.size());
  }

  bool replace_token(std::string_view token, std::string_view value) {
    size_t at = find(token, false);
    if (at == std::string::npos) return false;
    replace(at, token.size(), value);
    return true;
  }

 private:
  bool overlaps_value(size_t at, size_t length) const {
    for (const auto& span : values_) {
      if (at < span.first + span.second && span.first < at + length) return true;
    }
    return false;
  }

  std::string& text_;
  std::vector<std::pair<size_t, size_t>> values_;
};

}  // namespace

bool substitute_tokens(std::string& line, const TokenSource& source) {
  WorkLine work(line);
  for (const TokenValue& entry : source.values) work.replace_token(entry.token, entry.value);

  if (work.find("@ITEMS@", true) != std::string::npos) {
    // write_items appends the item lines to the copy being built, so they come before whatever
    // remains of this line.
    if (source.write_items) source.write_items();
    work.replace_token("@ITEMS@", "");
  }
  for (std::string_view token : kAmountTokens) {
    if (work.find(token, true) == std::string::npos || !source.amount) continue;
    AmountRequest request = source.amount(token);
    if (request.drop_line) {
      // The values already put into the line are lost with it, and false tells the caller to skip
      // the line.
      line.clear();
      return false;
    }
    work.replace_token(token, source.amount_text ? source.amount_text(request.value) : std::string());
  }
  return true;
}

std::string strip_colour_codes(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (size_t i = 0; i < line.size();) {
    // Only an uppercase X starts a colour code.
    if (line[i] == '@' && i + 1 < line.size() && line[i + 1] == 'X') {
      i += 4;  // the code and its two digits, as far as the line goes
      continue;
    }
    out += line[i++];
  }
  return out;
}
