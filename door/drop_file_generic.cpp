// GENERIC.SYS: the sysop's name, the port and the minutes; no caller's name.
#include "door/drop_file_readers.h"

void read_generic_sys(DropLines& in, DoorSession& s) {
  set_text(s.sysop_name, in.text(15));
  take_port_line(in, s);
  s.door_minutes_allowed = in.number();
  set_text(s.door_node, "     ");
}
