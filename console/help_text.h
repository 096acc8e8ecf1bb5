// The usage qmart-console prints for --help.
#pragma once

#include <string_view>

std::string_view console_help_text();
