// The command line: 2QMART <Type File> <Percentage of Markup> <Category>.
#pragma once

#include "converter/distributors.h"
#include "converter/mapping.h"

enum class ArgumentCheck { Convert, Usage, MarkupTooLarge };

struct Arguments {
  const DistributorInfo* distributor = nullptr;
  double markup = 0;
  CategoryMode mode = CategoryMode::MajorCat;
};

// Checks the arguments (without the program name) in the usual order and
// fills `out` when they name a conversion.  A missing argument reads as empty
// text; markup text that is not a number gives 0.
ArgumentCheck check_arguments(int count, const char* const* arguments, Arguments& out);
