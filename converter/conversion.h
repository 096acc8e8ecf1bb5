// One run of 2qmart: arguments, the distributor's table, the catalog files
// (made anew or appended to), the category list and the closing text.
#pragma once

// `arguments` without the program name.  Returns the exit status: 0 after a
// finished conversion, 255 after the usage text or any failure.
int run_converter(int count, const char* const* arguments);
