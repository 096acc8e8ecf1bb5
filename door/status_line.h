// The sysop's status lines in rows 24 and 25 of the local screen.  Page 1
// shows the caller (node, speed, name, city, the time and the logon time) and
// the date, security level, flags, the help key and the version banner.
#pragma once

// The store's version banner, right-aligned on the second status line.
inline constexpr char kDoorBanner[] = "Quillmart SE 02b";

// Draws page 1 (when the display is on).
void status_refresh();
// Blanks both status lines.
void status_clear();
