#include "door/status_line.h"

#include <cstring>
#include <string>

#include "door/local_console.h"
#include "door/session.h"
#include "door/session_time.h"

namespace {

constexpr uint8_t kStatusAttr = 0x70;  // black on light grey
constexpr uint8_t kNodeAttr = 0x0B;    // light cyan
constexpr uint8_t kMarkAttr = 0xF0;

void pad_to(std::string& s, size_t column) {
  if (s.size() < column) s.append(column - s.size(), ' ');
}

bool status_drawing = false;

}  // namespace

void status_clear() {
  ScreenModel& screen = local_screen();
  std::string blanks(80, ' ');
  screen.put_text(24, 1, blanks, kStatusAttr);
  screen.put_text(25, 1, blanks, kStatusAttr);
}

void status_refresh() {
  if (!door_session.door_display_on || status_drawing) return;
  status_drawing = true;
  DoorSession& s = door_session;
  ScreenModel& screen = local_screen();
  format_clock(local_time_now(), s.door_time);

  // The node first, in its own colour.
  int col = 1;
  size_t node_len = std::strlen(s.door_node);
  bool plain_node = s.drop_kind == DropFileKind::GENERIC_SYS ||
                    (s.drop_kind == DropFileKind::PCBOARD_SYS && s.pcboard_older_layout);
  if (node_len > 0) {
    std::string node = std::string(s.door_node) + ' ';
    screen.put_text(24, 1, node, plain_node ? kStatusAttr : kNodeAttr);
    col += static_cast<int>(node.size());
  }

  std::string row24;
  if (s.drop_kind != DropFileKind::GENERIC_SYS) {
    row24 += '(';
    row24 += s.door_connect_speed;
    row24 += s.error_corrected && !s.door_local ? "E) " : ") ";
  }
  row24 += s.record_number == 1 ? "SYSOP" : s.door_user_name;
  if (s.city[0]) {
    row24 += " - ";
    row24 += s.city;
  }
  size_t width = static_cast<size_t>(80 - col + 1);
  if (row24.size() > static_cast<size_t>(68 - col + 1)) row24.resize(static_cast<size_t>(68 - col + 1));
  pad_to(row24, static_cast<size_t>(68 - col + 1));
  row24.append(s.door_time, 5);
  row24 += ' ';
  row24 += s.logon_time;
  pad_to(row24, width);
  row24.resize(width);
  screen.put_text(24, col, row24, kStatusAttr);
  if (s.drop_kind == DropFileKind::PCBOARD_SYS && s.sysop_next != ' ' && s.sysop_next != 0) {
    screen.put_text(24, 74, std::string(1, s.sysop_next), kMarkAttr);
  }

  std::string row25 = s.door_date;
  if (s.drop_kind == DropFileKind::DOOR_SYS || s.drop_kind == DropFileKind::CALLINFO_BBS ||
      s.drop_kind == DropFileKind::DORINFO) {
    row25 += "  Sec=";
    row25 += s.security_text;
  }
  row25 += "          ";
  if (s.drop_kind == DropFileKind::PCBOARD_SYS || s.drop_kind == DropFileKind::GENERIC_SYS) {
    if (s.caller_alarm_on) row25 += "(A)";
    if (s.page_bell_on) row25 += "(B)";
    if (s.printer_on) row25 += "(P)";
  }
  pad_to(row25, 45);
  row25 += "ALT-H=Help";
  pad_to(row25, 79 - (sizeof kDoorBanner - 1));
  row25 += kDoorBanner;
  pad_to(row25, 80);
  row25.resize(80);
  screen.put_text(25, 1, row25, kStatusAttr);
  status_drawing = false;
}
