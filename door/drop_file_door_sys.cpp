// DOOR.SYS: 52 lines, or the older short forms of exactly 31 and 35 lines.
#include "door/drop_file_readers.h"

namespace {

// Line 20: GR, NG or 7E.  Colour is bit 2 of the second character inverted,
// 7-bit text bit 1 inverted.  A line too short to say gives neither.
void take_graphics(std::string_view mode, DoorSession& s) {
  if (mode.size() < 2) {
    s.door_caller_colour = false;
    s.seven_bit = false;
    return;
  }
  // Worked example: in GR, 'R' (0x52) has bit 2 clear and bit 1 set, giving colour and 8-bit text.
  // In NG, 'G' (0x47) gives neither. In 7E, 'E' (0x45) gives 7-bit text without colour.
  auto c = static_cast<unsigned char>(mode[1]);
  s.door_caller_colour = (c & 4) == 0;
  s.seven_bit = (c & 2) == 0;
}

// Clamps the file's page length into the byte field: negatives become 0, and anything over 255
// becomes 255.
uint8_t page_length(int16_t lines) {
  if (lines < 0) return 0;
  return lines > 255 ? 255 : static_cast<uint8_t>(lines);
}

}  // namespace

void read_door_sys(DropLines& in, DoorSession& s) {
  if (take_port_line(in, s)) {
    in.skip();  // no connect speed for a local caller
  } else {
    set_text(s.door_connect_speed, in.text(5));
  }
  s.kept.data_bits = in.first_char();
  set_text(s.door_node, in.text(3));
  set_text(s.door_dte_speed, in.text(5));
  s.door_display_on = in.yes_no();
  s.printer_on = in.yes_no();
  s.page_bell_on = in.yes_no();
  s.caller_alarm_on = in.yes_no();
  take_user_name(s, in.text(25));
  set_text(s.city, in.text(24));
  set_text(s.kept.home_phone, in.text(13));
  set_text(s.kept.work_phone, in.text(13));
  set_text(s.kept.password, in.text(12));
  take_security(in, s);
  s.kept.times_on = in.number();
  in.date(s.kept.last_call_date);
  set_text(s.kept.seconds_remaining, in.text(5));
  s.door_minutes_allowed = in.number(5);
  take_graphics(in.text(), s);
  s.door_page_length = page_length(in.number(3));
  s.kept.expert_char = in.first_char();
  // Expert mode is the low bit of the character, so 'Y' (0x59) is expert and 'N' (0x4E) is not.
  s.kept.expert = (static_cast<unsigned char>(s.kept.expert_char) & 1) != 0;
  set_text(s.kept.conference_list, in.text());
  s.kept.conference_number = in.number(3);
  in.date(s.kept.expiration_date);
  s.record_number = in.number(5);
  std::string_view protocol = in.text(15);
  s.kept.default_protocol_char = protocol.empty() ? 0 : protocol[0];
  set_text(s.kept.default_protocol, protocol);
  set_text(s.kept.total_uploads, in.text(5));
  set_text(s.kept.total_downloads, in.text(5));
  set_text(s.kept.daily_download_k, in.text(5));
  s.kept.daily_download_k_limit = in.number();
  // The short 31-line form ends after the daily download limit, so no later field is read from it.
  if (in.line_ends() == 31) return;

  set_text(s.kept.birth_date, in.text(8));
  set_text(s.kept.directory_path_1, in.text(81));
  set_text(s.kept.directory_path_2, in.text(81));
  set_text(s.sysop_name, in.text(15));
  // The 35-line form ends after the sysop's name.
  if (in.line_ends() == 35) return;

  set_text(s.kept.alias, in.text(15));
  set_text(s.event_time, in.text(5));
  s.error_corrected = in.yes_no();
  // A yes here only turns ANSI on; a no leaves whatever was set before.
  if (in.yes_no()) s.ansi = true;
  s.kept.record_locking = in.yes_no();
  set_text(s.kept.default_colour, in.text(2));
  s.time_credit = in.number(5);
  set_text(s.kept.last_scan_date, in.text(8));
  in.skip();  // time of this call: the door's own start time is used
  set_text(s.kept.last_call_time, in.text(5));
  set_text(s.kept.daily_file_limit, in.text(5));
  set_text(s.kept.files_today, in.text(4));
  set_text(s.kept.k_uploaded, in.text(10));
  set_text(s.kept.k_downloaded, in.text(10));
  set_text(s.kept.comment, in.text(30));
  set_text(s.kept.doors_opened, in.text(5));
  set_text(s.kept.messages_left, in.text(5));
}
