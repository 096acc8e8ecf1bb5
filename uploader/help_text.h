// The usage wiredrop prints for --help (a wrong command line still gets the
// DOS program's own "Command Line Error!").
#pragma once

#include <string_view>

std::string_view uploader_help_text();
