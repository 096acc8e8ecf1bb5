// The usage 2qmart prints for --help (the usage it shows for a wrong command
// line is the DOS program's own, in messages.h).
#pragma once

#include <string_view>

std::string_view converter_help_text();
