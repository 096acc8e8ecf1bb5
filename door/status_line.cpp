/*
 * Draws the two status rows under the session window into the local screen model with put_text, so
 * they never move the cursor or scroll. status_draw picks a page. The caller page fills row 24
 * with the node, connection, name, clock and logon time, and row 25 with the date, flags, help
 * marker and banner. The help and port pages overwrite parts of the same rows after the node. A
 * page number from kStatusCaller to kStatusPort is remembered for status_current_page, and a flag
 * keeps a draw that is still running from being started again.
 */
#include "door/status_line.h"

#include <cstring>
#include <string>
#include <string_view>

#include "door/line_uart.h"
#include "door/local_console.h"
#include "door/port.h"
#include "door/session.h"
#include "door/session_time.h"

namespace {

constexpr uint8_t kStatusAttr = 0x70;  // black on light grey
constexpr uint8_t kNodeAttr = 0x0B;    // light cyan
constexpr uint8_t kMarkAttr = 0xF0;    // black on light grey, blinking
constexpr int kTop = 24;
constexpr int kBottom = 25;
constexpr int kCols = 80;
constexpr int kTimeColumn = 69;
constexpr int kMarkColumn = 74;
constexpr int kHelpColumn = 46;
constexpr int kLinesColumn = 50;
constexpr int kMarksColumn = 67;

constexpr char kHelpLine1[] = " Alt ->  N=Next X=DOS H=Com port status";
constexpr char kHelpLine2[] = " F3=Print F4=Page F5=Shell F7=CallAlarm F8=Exit Door F9=Screen F10=Chat";
constexpr char kHelpMarker[] = "ALT-H=Help";

int current_page = kStatusCaller;
bool status_drawing = false;

void put(int row, int col, std::string_view text, uint8_t attr = kStatusAttr) {
  local_screen().put_text(row, col, text, attr);
}

void pad_to(std::string& s, size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  // Pads a short text with blanks and also cuts a longer one to exactly `width`.
  s.resize(width);
}

// GENERIC.SYS and the older PCBOARD.SYS name no node of their own: the node
// field is shown in the status colour.
bool plain_node() {
  const DoorSession& s = door_session;
  return s.drop_kind == DropFileKind::GENERIC_SYS || (s.drop_kind == DropFileKind::PCBOARD_SYS && s.pcboard_older_layout);
}

// The node and one blank at the start of row 24 (nothing for an empty node);
// returns the column after them.
int draw_node() {
  std::string node = door_session.door_node;
  // With no node, the caller text starts at column 1.
  if (node.empty()) return 1;
  node += ' ';
  put(kTop, 1, node, plain_node() ? kStatusAttr : kNodeAttr);
  return 1 + static_cast<int>(node.size());
}

// "(speed) " or "(speedE) ", the caller's name (SYSOP for record 1) and city.
std::string caller_text() {
  const DoorSession& s = door_session;
  std::string text;
  if (s.drop_kind != DropFileKind::GENERIC_SYS) {
    text += '(';
    text += s.door_connect_speed;
    // "E" marks an error-corrected remote connection; GENERIC.SYS shows no speed at all.
    text += s.error_corrected && !s.door_local ? "E) " : ") ";
  }
  text += s.record_number == 1 ? "SYSOP" : s.door_user_name;
  if (s.city[0]) {
    text += " - ";
    text += s.city;
  }
  return text;
}

void draw_mark() {
  if (door_session.drop_kind != DropFileKind::PCBOARD_SYS) return;
  // Any sysop_next other than N or X shows as a blank in the plain status colour.
  char mark = door_session.sysop_next == 'N' || door_session.sysop_next == 'X' ? door_session.sysop_next : ' ';
  put(kTop, kMarkColumn, std::string_view(&mark, 1), mark == ' ' ? kStatusAttr : kMarkAttr);
}

// Row 24: the caller up to column 68, the time at 69-73, the logon time at 75-79.
void draw_caller_row(int col) {
  DoorSession& s = door_session;
  format_clock(local_time_now(), s.door_time);
  std::string row = caller_text();
  // With node "1 " the row starts at column 4; padding to 69 - 4 = 65 characters puts the time at
  // column 69.
  pad_to(row, static_cast<size_t>(kTimeColumn - col));
  // Only HH:MM, the first five characters of HH:MM:SS, are shown.
  row.append(s.door_time, 5);
  row += ' ';
  row += s.logon_time;
  // Fills out to column 80: 80 - 4 + 1 = 77 characters from column 4.
  pad_to(row, static_cast<size_t>(kCols - col + 1));
  put(kTop, col, row);
  // The mark goes after the row, into column 74, which is the blank between the time and the logon
  // time.
  draw_mark();
}

// Row 25: the date, the security level, the flags, the help key and the banner.
void draw_date_row() {
  const DoorSession& s = door_session;
  std::string row = s.door_date;
  bool text_file = s.drop_kind == DropFileKind::DOOR_SYS || s.drop_kind == DropFileKind::CALLINFO_BBS ||
                   s.drop_kind == DropFileKind::DORINFO;
  if (text_file) {
    row += "  Sec=";
    row += s.security_text;
  }
  row += "          ";
  if (s.drop_kind == DropFileKind::PCBOARD_SYS || s.drop_kind == DropFileKind::GENERIC_SYS) {
    if (s.caller_alarm_on) row += "(A)";
    if (s.page_bell_on) row += "(B)";
    if (s.printer_on) row += "(P)";
  }
  pad_to(row, kHelpColumn - 1);
  row += kHelpMarker;
  // Pads so that the banner ends at column 79 and column 80 stays blank.
  pad_to(row, static_cast<size_t>(kCols - 1) - (sizeof kDoorBanner - 1));
  row += kDoorBanner;
  pad_to(row, kCols);
  put(kBottom, 1, row);
}

void draw_help_page(int col) {
  put(kTop, col, kHelpLine1);
  put(kBottom, 3, kHelpLine2);
}

const char* uart_text() {
  // A connect speed starting with 'L' is taken as a local call with no UART.
  if (door_session.door_connect_speed[0] == 'L') return "N/A";
  switch (line_uart_kind(door_port.line)) {
    case UartKind::none: return "N/A";
    case UartKind::plain: return "8250/16450";
    case UartKind::fifo: return "16550A FIFO enabled";
  }
  return "N/A";
}

// " CTS:   DCD:  " with its two digits at positions 6 and 13.
std::string line_states(const char* pattern, bool first, bool second) {
  std::string text = pattern;
  // Offsets 6 and 13 are the blanks after "CTS:" and "DCD:" (or "DSR:" and "DTR:").
  text[6] = first ? '1' : '0';
  text[13] = second ? '1' : '0';
  return text;
}

void draw_port_page(int col) {
  // Reads the modem lines into door_port before they are shown.
  port_modem_status();
  const DoorSession& s = door_session;
  put(kTop, col, std::string(" DTE Baud: ") + s.door_dte_speed);
  put(kTop, 20, std::string(" ErrCorr: ") + (s.error_corrected ? "Yes" : "No"));
  put(kBottom, 3, std::string(" Carrier : ") + s.door_connect_speed);
  put(kBottom, 20, std::string(" Uart   : ") + uart_text());
  // CTS shows 1 when the line is not low.
  put(kTop, kLinesColumn, line_states(" CTS:   DCD:  ", !door_port.cts_low, door_port.dcd));
  put(kBottom, kLinesColumn, line_states(" DSR:   DTR:  ", door_port.dsr, door_port.dtr));
  if (door_port.xoff_paused) put(kBottom, kMarksColumn, "FLOW", kMarkAttr);
  if (door_port.tx_full) put(kTop, kMarksColumn, "TQUEUE FULL", kMarkAttr);
}

}  // namespace

void status_clear() {
  std::string blanks(kCols, ' ');
  put(kTop, 1, blanks);
  put(kBottom, 1, blanks);
}

void status_draw(int page) {
  // With the display off nothing is drawn; status_drawing stops a call made during a draw from
  // starting another.
  if (!door_session.door_display_on || status_drawing) return;
  status_drawing = true;
  if (page >= kStatusCaller && page <= kStatusPort) current_page = page;
  switch (page) {
    case kStatusCaller: {
      int col = draw_node();
      draw_caller_row(col);
      draw_date_row();
      break;
    }
    case kStatusHelp: draw_help_page(draw_node()); break;
    case kStatusPort: draw_port_page(draw_node()); break;
    case kStatusMark: draw_mark(); break;
    case kStatusBlank: status_clear(); break;
    default: break;
  }
  status_drawing = false;
}

void status_refresh() { status_draw(kStatusCaller); }

int status_current_page() { return current_page; }
