// The command line: 2QMART <Type File> <Percentage of Markup> <Category>.
#pragma once

#include "converter/distributors.h"
#include "converter/mapping.h"

#include <string>

enum class ArgumentCheck { Convert, Usage, MarkupTooLarge, MarkupTooSmall };

// A markup of -1 or less would make every price zero or below.
constexpr double kLowestMarkup = -1;

struct Arguments {
  const DistributorInfo* distributor = nullptr;
  double markup = 0;
  CategoryMode mode = CategoryMode::MajorCat;
  // For the screen when the markup text was not a number: which markup the
  // conversion uses instead ("markup 0 was used").  Empty otherwise.
  std::string markup_note;
};

// Checks the arguments (without the program name) in the usual order and
// fills `out` when they name a conversion.  A missing argument reads as empty
// text; markup text that is not a number gives 0 (and a note for the screen).
ArgumentCheck check_arguments(int count, const char* const* arguments, Arguments& out);
