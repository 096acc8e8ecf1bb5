// The door framework in one include: the session record, caller output and
// input, the port's purges and the start and end of the session.
//
// A store routine reads everything through the door and tests
// door_session.door_exiting after every input; see input.h for the pattern.
#pragma once

#include "door/colour_codes.h"
#include "door/door_start.h"
#include "door/input.h"
#include "door/output.h"
#include "door/port.h"
#include "door/session.h"
#include "door/session_time.h"
#include "door/watch.h"
