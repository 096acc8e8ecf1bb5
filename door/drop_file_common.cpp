// Field conversions shared by the text drop-file readers.
#include "door/drop_file_readers.h"

// A negative COM number is stored as port 0 but still returns false, so only an explicit 0 marks
// the call local and sets the speed to Local.
bool take_port_line(DropLines& in, DoorSession& s) {
  int com = in.com_number();
  s.com_port = static_cast<int16_t>(com < 0 ? 0 : com);
  if (com != 0) return false;
  set_text(s.door_connect_speed, "Local");
  return true;
}

void take_user_name(DoorSession& s, std::string_view name) {
  set_text(s.door_user_name, name);
  set_text(s.door_user_first_name, drop_first_word(s.door_user_name));
}

void take_security(DropLines& in, DoorSession& s) {
  std::string_view level = in.text(5);
  set_text(s.security_text, level);
  s.kept.security_level = drop_number(level);
}
