// The sysop's status lines in rows 24 and 25 of the local screen, black on
// light grey, with the node in light cyan at the start of row 24:
//   page 1  the caller: speed, name and city, the time and the logon time;
//           the date, security level, the sysop's flags, the help key and
//           the version banner (drawn by door_start, once a door minute and
//           after every toggle);
//   page 2  the sysop keys;
//   page 3  the port: speeds, the UART, the modem lines, flow control and a
//           full transmit queue.
// Alt-H steps through the pages; nothing is drawn while the display is off.
#pragma once

// The store's version banner, right-aligned on the second status line.
inline constexpr char kDoorBanner[] = "Quillmart SE 02b";

enum StatusPage : int {
  kStatusCaller = 1,
  kStatusHelp = 2,
  kStatusPort = 3,
  kStatusMark = 5,   // only the sysop-next mark of page 1
  kStatusBlank = 6,  // both lines blank
};

// Draws a page over what the two rows hold (pages 1-3 become the current page).
void status_draw(int page);
// Blanks both status lines; the page stays the current one.
void status_clear();
// Draws page 1, when the display is on and no drawing is in progress.
void status_refresh();
// The page shown last (1-3).
int status_current_page();
