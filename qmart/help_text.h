// The usage qmart prints for --help.
#pragma once

#include <string_view>

std::string_view qmart_help_text();
