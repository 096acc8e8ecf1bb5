// F5: the sysop's shell, on the sysop's own terminal - the door's terminal,
// or the terminal of the console program whose F5 it was - never on the
// caller's line.  The caller is told the sysop has left and is back; the
// door's watches rest meanwhile (no time limit, inactivity or carrier
// check), and the screen is drawn anew afterwards.
#pragma once

void sysop_shell();
