// The built-in title screen and the farewell logo.
#pragma once

// Clears the screen and draws the product logo with the edition and date.
void title_screen();

// The two lines of the small logo written when a call ends.
void farewell_logo();
