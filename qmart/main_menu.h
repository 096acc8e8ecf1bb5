// The store's main menu.
#pragma once

// Shows SCR\MAINSCR and "Enter Selection - ", takes the caller's keys (several
// may be stacked on one line: "7;3") and runs them; returns when the caller
// is gone or has chosen to leave.
void main_menu();
