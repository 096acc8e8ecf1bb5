// DORINFOn.DEF: twelve lines; the node is the n of the file's name.
#include "door/drop_file_readers.h"

void read_dorinfo(DropLines& in, DoorSession& s) {
  set_text(s.bbs_name, in.text(63));
  std::string_view sysop_first = in.text(25);
  drop_join(s.sysop_name, sysop_first, in.text(25));
  if (take_port_line(in, s)) {
    in.skip();
  } else {
    // "2400 BAUD,N,8,1" gives "2400 ": the first five characters.
    set_text(s.door_connect_speed, in.text(5));
  }
  set_text(s.kept.discarded_line, in.text(15));
  std::string_view first = in.text(25);
  set_text(s.door_user_first_name, first);
  drop_join(s.door_user_name, first, in.text(25));
  set_text(s.city, in.text(24));

  // Graphics: 0 plain 7-bit text, bit 0 ANSI, bit 1 ANSI in colour.
  int16_t graphics = in.number();
  if (graphics == 0) s.seven_bit = true;
  if (graphics & 1) s.ansi = true;
  if (graphics & 2) {
    s.door_caller_colour = true;
    s.ansi = true;
  }
  take_security(in, s);
  s.door_minutes_allowed = in.number(5);
}
