// Numbers in what a caller types.
#pragma once

#include <string_view>

// The number at the start of an answer, as atol() reads it (leading blanks,
// an optional sign, digits up to the first other character; none gives 0),
// but held within +-2,000,000,000 so that a long row of digits never
// overflows.
long answer_number(std::string_view text);
