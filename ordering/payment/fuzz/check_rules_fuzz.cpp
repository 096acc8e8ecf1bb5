// Any bytes as a caller's answers to the check questions: every rule gives
// an answer without reading outside the text, and what a rule accepts has
// the shape the checks table stores.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ordering/payment/check_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t nul = text.find('\0');
  std::string_view answer = text.substr(0, nul);
  std::string_view other = nul == std::string_view::npos ? std::string_view("1234") : text.substr(nul + 1);

  (void)read_as_number(answer);
  if (routing_number_ok(answer) && answer.size() >= 2 && answer[0] == '0' && answer[1] == '0') std::abort();
  std::string digits = telephone_digits(answer);
  if (digits.size() > answer.size()) std::abort();
  if (telephone_ok(digits) && digits.size() < 10) std::abort();
  if (social_security_ok(answer)) {
    for (size_t i = 0; i < 9; ++i)
      if (answer[i] < '0' || answer[i] > '9') std::abort();
  }
  if (account_number_ok(answer, other) && answer.size() < 5) std::abort();
  if (state_code_ok(answer) && answer.size() < 2) std::abort();

  std::string name(answer);
  capitalise(name);
  if (name.size() != answer.size()) std::abort();
  SplitName split = split_name(name);
  if (split.first.size() > 20 || split.last.size() > 20) std::abort();
  (void)telephone_layout(answer);
  return 0;
}
