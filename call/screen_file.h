// Screen files: operator-edited text with "@X" colour codes, shown to the
// caller a page at a time.
#pragma once

#include <string_view>

// Shows a text file (a DOS name such as "SCR\\MAINSCR") through the door,
// pausing with "Press (Enter)" every door_page_length lines (never when it is
// 0).  A missing file shows nothing.  A last line without a line end is not
// shown.
void show_screen_file(std::string_view name);
