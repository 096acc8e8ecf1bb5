/*
 * Hands the wait to door_run_for, which keeps the door running.
 */
#include "call/store_pause.h"

#include "door/events.h"

void store_pause(int ms) { door_run_for(ms); }
