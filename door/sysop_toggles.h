// What the sysop's toggle keys change: the BBS flags (printer, page bell,
// caller alarm), the sysop-next mark and the local display.  With PCBOARD.SYS
// each change is also written into the file's image, so the BBS gets the new
// setting back at the end of the call.
#pragma once

enum class SysopFlag { printer, page_bell, caller_alarm };

// Flips the flag and redraws status page 1.  The caller alarm also silences
// (or sounds again) the local bell.
void toggle_flag(SysopFlag flag);

// Alt-N / Alt-X with PCBOARD.SYS: the mark at row 24, column 74 becomes the
// letter, or a blank when it already is that letter; with other drop files
// the key does nothing.
void mark_sysop_next(char letter);

// F9: off clears the whole local screen and nothing is shown locally until it
// is on again; on shows "<Screen Display On>" in the first row and page 1.
void toggle_display();
