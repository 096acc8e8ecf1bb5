// DOOR32.SYS: eleven lines, written by BBS software that hands the caller's
// connection to a door as an open handle.  The file is refused (error 2) when
// it is shorter than that or its comm type is not 0 local, 1 serial or
// 2 telnet: it then names no line the door could reach the caller on.
#include "door/drop_file_readers.h"

namespace {

constexpr size_t kDoor32Lines = 11;

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Line 1: 0, 1 or 2; -1 for anything else.
int comm_type(std::string_view line) {
  line = trimmed(line);
  if (line.size() != 1 || line[0] < '0' || line[0] > '2') return -1;
  return line[0] - '0';
}

// Line 10: 0 plain text; 1 ANSI, 2 AVATAR, 3 RIP and 4 MaxGfx terminals all
// take ANSI colour, which is what the door sends.
void take_emulation(std::string_view line, DoorSession& s) {
  line = trimmed(line);
  s.kept.door32_emulation = line.empty() ? 0 : line[0];
  bool colour = !line.empty() && line[0] >= '1' && line[0] <= '4';
  s.ansi = colour;
  s.door_caller_colour = colour;
}

}  // namespace

int read_door32_sys(DropLines& in, DoorSession& s) {
  if (in.lines() < kDoor32Lines) return 2;
  int comm = comm_type(in.text());
  if (comm < 0) return 2;
  s.door32_comm_type = static_cast<int16_t>(comm);
  s.com_port = 0;
  set_text(s.door32_handle, trimmed(in.text(sizeof s.door32_handle)));
  std::string_view speed = in.text(5);
  set_text(s.door_connect_speed, comm == 0 ? std::string_view("Local") : speed);
  set_text(s.bbs_name, in.text(63));
  s.record_number = in.number(5);
  std::string_view real_name = trimmed(in.text(25));
  std::string_view handle = trimmed(in.text(25));
  set_text(s.kept.alias, handle);
  // A board that keeps no real names leaves line 6 empty: the caller is
  // known by the handle then.
  take_user_name(s, real_name.empty() ? handle : real_name);
  take_security(in, s);
  s.door_minutes_allowed = in.number(5);
  take_emulation(in.text(), s);
  set_text(s.door_node, trimmed(in.text(5)));
  return 0;
}
