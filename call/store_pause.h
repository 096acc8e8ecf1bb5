// A pause that keeps the door running (carrier, time, status line).
#pragma once

// Waits `ms` milliseconds, or less when the call ends meanwhile.  Keys typed
// during the pause stay queued for the next prompt.
void store_pause(int ms);
