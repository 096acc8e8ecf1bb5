#include "rules/amounts_round.h"

#include <charconv>
#include <cmath>

double round2(double x) {
  // From 2^53 on every double is a whole number, so the round trip would give
  // it back unchanged; this also keeps the text short.
  if (!std::isfinite(x) || std::fabs(x) >= 9007199254740992.0) return x;
  char text[64];
  auto [end, error] = std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, 2);
  if (error != std::errc()) return x;
  double back = x;
  std::from_chars(text, end, back);
  return back;
}
