// CALLINFO.BBS (Wildcat!): 39 lines.
#include "door/drop_file_readers.h"

namespace {

// Maps the one-digit speed code to its text, and any other character leaves the speed empty. Code
// 5 (Local) also sets the COM port to 0.
void take_speed_code(char code, DoorSession& s) {
  static const char* const speeds[] = {"2400", "300", "1200", "9600", "19200", "Local"};
  if (code < '0' || code > '5') {
    set_text(s.door_connect_speed, "");
    return;
  }
  set_text(s.door_connect_speed, speeds[code - '0']);
  if (code == '5') s.com_port = 0;
}

}  // namespace

void read_callinfo_bbs(DropLines& in, DoorSession& s) {
  take_user_name(s, in.text(25));
  take_speed_code(in.first_char(), s);
  set_text(s.city, in.text(24));
  take_security(in, s);
  s.door_minutes_allowed = in.number();

  // COLOR or MONO: bit 1 of (first character - 'M').
  std::string_view colour = in.text(5);
  set_text(s.kept.colour_mode, colour);
  // Worked example: 'C' - 'M' is -10, binary ...11110110, whose bit 1 is set, so COLOR gives
  // colour. 'M' - 'M' is 0, so MONO does not.
  s.door_caller_colour = !colour.empty() && ((colour[0] - 'M') & 2) != 0;
  if (s.door_caller_colour) s.ansi = true;

  set_text(s.kept.password, in.text(12));
  s.record_number = in.number();
  s.kept.times_on = in.number();
  in.skip(2);  // logon time (the door's own start time is used), and one unused line
  set_text(s.kept.callinfo_line12, in.text());
  set_text(s.kept.callinfo_line13, in.text(5));
  set_text(s.kept.callinfo_line14, in.text(5));
  set_text(s.kept.daily_download_k, in.text(5));
  s.kept.daily_download_k_limit = in.number();
  set_text(s.kept.home_phone, in.text(13));
  in.skip();
  s.kept.expert = in.yes_no();
  in.skip();
  set_text(s.kept.default_protocol, in.text(15));
  set_text(s.kept.last_scan_date, in.text(8));
  // times_on is read again from this later line, and this later value is the one kept.
  s.kept.times_on = in.number();
  int16_t page = in.number(3);
  // A negative page length is stored as 0, and anything over 255 as 255.
  s.door_page_length = page < 0 ? 0 : (page > 255 ? 255 : static_cast<uint8_t>(page));
  in.skip();
  set_text(s.kept.total_uploads, in.text(5));
  set_text(s.kept.total_downloads, in.text(5));
  s.kept.data_bits = in.first_char();
  in.skip();
  // A line starting with L marks the call Local even when the speed code named a speed;
  // take_port_line may then set Local again from the COM line.
  if (in.first_char() == 'L') set_text(s.door_connect_speed, "Local");
  take_port_line(in, s);
  set_text(s.kept.birth_date, in.text(8));
  set_text(s.door_dte_speed, in.text(5));
  s.kept.callinfo_flag34 = in.first_char() == 'F';
  s.error_corrected = in.yes_no();
  in.skip(2);
  set_text(s.door_node, in.text(3));
  set_text(s.kept.callinfo_line39, in.text(5));
}
