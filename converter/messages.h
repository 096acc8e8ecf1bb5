// The texts 2qmart shows, word for word.
#pragma once

#include <string_view>

void show_usage();
void show_not_found(std::string_view file_name);
void show_finished();
// A failure that ends the run: "\r\n\n", the text, "...Exiting...\r\n".
void show_failure(std::string_view text);
