/*
 * Reads the leading number of a caller's answer the way atol does, and caps its size after each
 * digit.
 */
#include "call/answer_number.h"

namespace {
constexpr long kLimit = 2000000000L;
}

long answer_number(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Once the value passes 2,000,000,000 it stays there, so "99999999999" gives 2000000000.
    if (value > kLimit) value = kLimit;
  }
  return negative ? -value : value;
}
