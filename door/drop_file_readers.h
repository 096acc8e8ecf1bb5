// The field tables of the text drop files, one reader each.
#pragma once

#include "door/drop_file_lines.h"
#include "door/session.h"

void read_door_sys(DropLines& in, DoorSession& s);
void read_dorinfo(DropLines& in, DoorSession& s);
void read_callinfo_bbs(DropLines& in, DoorSession& s);
void read_generic_sys(DropLines& in, DoorSession& s);
// Returns 0, or 2 for a file too short or with an unknown comm type.
int read_door32_sys(DropLines& in, DoorSession& s);

// A port line's COM number into com_port; COM0 is a local session.  Returns
// true for COM0.  A line that holds no port leaves com_port 0 and the session's
// kind to the connect speed and the port options.
bool take_port_line(DropLines& in, DoorSession& s);

// door_user_name and, from its first word, door_user_first_name.
void take_user_name(DoorSession& s, std::string_view name);

// Security level: the text and its number.
void take_security(DropLines& in, DoorSession& s);
