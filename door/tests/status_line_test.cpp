// The status lines as they land in the local screen's model: page 1 for each
// kind of drop file (what each shows and leaves out, the node's colour), the
// port page of a call without a UART and with the flow marks, and the sysop
// keys that change them.
#include "door/status_line.h"

#include <gtest/gtest.h>

#include <string>

#include "door/local_console.h"
#include "door/local_keys.h"
#include "door/port.h"
#include "door/session.h"
#include "door/session_time.h"
#include "door/sysop_keys.h"

namespace {

// Only the date, hour and minute are set. The hour and minute are the "09:15" that page 1 shows at
// column 69.
LocalTime quarter_past_nine() {
  LocalTime t;
  t.year = 2026;
  t.month = 3;
  t.day = 14;
  t.hour = 9;
  t.minute = 15;
  return t;
}

class StatusLineTest : public ::testing::Test {
 protected:
  // A DOOR.SYS caller on node 12 with the fields page 1 reads. The screen model and status lines
  // are cleared before the first draw so each test starts from known rows.
  void SetUp() override {
    set_local_time_source(quarter_past_nine);
    door_session = DoorSession{};
    door_port = PortState{};
    DoorSession& s = door_session;
    s.drop_kind = DropFileKind::DOOR_SYS;
    set_text(s.door_node, "12");
    set_text(s.door_connect_speed, "14400");
    set_text(s.door_dte_speed, "38400");
    set_text(s.door_user_name, "MARY SMITH");
    set_text(s.city, "AUSTIN, TX");
    set_text(s.security_text, "110");
    set_text(s.logon_time, "09:02");
    set_text(s.door_date, "03/14/26");
    s.error_corrected = true;
    s.record_number = 42;
    local_screen().clear_all();
    status_clear();
    status_refresh();
  }
  void TearDown() override { set_local_time_source(nullptr); }

  // Reads one screen row as text, one character per cell. Columns run from 1 to kCols.
  static std::string row(int r) {
    std::string text;
    for (int c = 1; c <= ScreenModel::kCols; ++c) text += static_cast<char>(local_screen().cell(r, c).ch);
    return text;
  }
  static uint8_t attr(int r, int c) { return local_screen().cell(r, c).attr; }
  // Clearing first keeps text from a longer previous case out of the row being checked.
  static void redraw() {
    status_clear();
    status_refresh();
  }
};

TEST_F(StatusLineTest, PageOneForEachDropFile) {
  struct Case {
    const char* what;
    DropFileKind kind;
    bool older = false;
    const char* node = "12";
    int16_t record = 42;
    const char* speed = "14400";
    const char* city = "AUSTIN, TX";
    // The part before the clock. From column 69 the row holds the current time and the logon time.
    const char* row24;  // up to column 68
    uint8_t node_attr;
    // Row 25 up to column 45, where the help text starts.
    const char* row25_start;  // up to column 45
  } cases[] = {
      {"DOOR.SYS", DropFileKind::DOOR_SYS, false, "12", 42, "14400", "AUSTIN, TX",
       "12 (14400E) MARY SMITH - AUSTIN, TX", 0x0B, "03/14/26  Sec=110"},
      {"DORINFO, 2400 and a blank", DropFileKind::DORINFO, false, "2", 42, "2400 ", "AUSTIN, TX",
       "2 (2400 E) MARY SMITH - AUSTIN, TX", 0x0B, "03/14/26  Sec=110"},
      {"CALLINFO.BBS, the sysop's own record", DropFileKind::CALLINFO_BBS, false, "5", 1, "9600", "",
       "5 (9600E) SYSOP", 0x0B, "03/14/26  Sec=110"},
      {"PCBOARD.SYS", DropFileKind::PCBOARD_SYS, false, "3", 42, "14400", "",
       "3 (14400E) MARY SMITH", 0x0B, "03/14/26"},
      {"older PCBOARD.SYS", DropFileKind::PCBOARD_SYS, true, "     ", 42, "2400", "",
       "      (2400E) MARY SMITH", 0x70, "03/14/26"},
      {"GENERIC.SYS: no speed", DropFileKind::GENERIC_SYS, false, "     ", 0, "", "",
       "      MARY SMITH", 0x70, "03/14/26"},
      {"an empty node: nothing before the caller", DropFileKind::DOOR_SYS, false, "", 42, "Local", "",
       "(LocalE) MARY SMITH", 0x70, "03/14/26  Sec=110"},
  };
  // The cases show: a DORINFO speed keeps its trailing blank inside the parentheses. Record 1 of
  // CALLINFO.BBS shows SYSOP instead of the name and city. PCBOARD.SYS shows no "Sec=". A blank or
  // older-layout node is drawn in 0x70 rather than 0x0B. No speed means no parentheses at all.
  for (const Case& c : cases) {
    DoorSession& s = door_session;
    s.drop_kind = c.kind;
    s.pcboard_older_layout = c.older;
    set_text(s.door_node, c.node);
    s.record_number = c.record;
    set_text(s.door_connect_speed, c.speed);
    set_text(s.city, c.city);
    redraw();
    std::string r24 = row(24), r25 = row(25);
    EXPECT_EQ(r24.substr(0, 68), std::string(c.row24) + std::string(68 - std::string(c.row24).size(), ' ')) << c.what;
    EXPECT_EQ(r24.substr(68), "09:15 09:02 ") << c.what;
    // The node text and the one blank after it carry the node colour; an empty node colours no
    // cells. For "12", cells 1 to 3 carry it and cell 4 is 0x70 again.
    size_t node_cells = std::string(c.node).empty() ? 0 : std::string(c.node).size() + 1;
    for (size_t col = 1; col <= node_cells; ++col) EXPECT_EQ(attr(24, static_cast<int>(col)), c.node_attr) << c.what;
    EXPECT_EQ(attr(24, static_cast<int>(node_cells) + 1), 0x70) << c.what;
    EXPECT_EQ(r25.substr(0, 45), std::string(c.row25_start) + std::string(45 - std::string(c.row25_start).size(), ' '))
        << c.what;
    // Row 25 from column 46 is "ALT-H=Help", eight blanks, then the program's own text.
    EXPECT_EQ(r25.substr(45), "ALT-H=Help" + std::string(8, ' ') + "Quillmart SE 02b ") << c.what;
  }
  // "(E)" only for a remote call.
  door_session.door_local = true;
  // A local call shows "(Local)" without the E even though error_corrected is set.
  redraw();
  EXPECT_EQ(row(24).substr(0, 16), "(Local) MARY SMI");
}

TEST_F(StatusLineTest, FlagsOnlyForPcboardAndGeneric) {
  // All three flags are on, so only the drop-file kind decides whether they show.
  door_session.printer_on = door_session.page_bell_on = door_session.caller_alarm_on = true;
  struct Case {
    DropFileKind kind;
    // The date fills columns 1 to 8 and ten blanks follow. substr(8, 19) therefore covers columns
    // 9 to 27: the blanks plus the nine flag characters.
    const char* flags;  // columns 19-27 for a date of eight characters
  } cases[] = {
      {DropFileKind::PCBOARD_SYS, "(A)(B)(P)"}, {DropFileKind::GENERIC_SYS, "(A)(B)(P)"},
      {DropFileKind::DOOR_SYS, "          "}, {DropFileKind::DORINFO, "          "},
  };
  for (const Case& c : cases) {
    door_session.drop_kind = c.kind;
    redraw();
    std::string r25 = row(25);
    // For the other kinds no "(" may appear anywhere on row 25.
    if (c.kind == DropFileKind::PCBOARD_SYS || c.kind == DropFileKind::GENERIC_SYS)
      EXPECT_EQ(r25.substr(8, 19), std::string(10, ' ') + c.flags);
    else
      EXPECT_EQ(r25.find('('), std::string::npos) << r25;
  }
}

TEST_F(StatusLineTest, PortPageOfALocalCallAndItsMarks) {
  // With "Local" as the speed, the port page shows Carrier "Local" and Uart "N/A". Row 24 starts
  // with the node, and the modem lines read as drawn here with no port open.
  set_text(door_session.door_connect_speed, "Local");
  status_clear();
  status_draw(kStatusPort);
  std::string r24 = row(24), r25 = row(25);
  EXPECT_EQ(r24, "12  DTE Baud: 38400 ErrCorr: Yes                  CTS: 1 DCD: 0                 ");
  EXPECT_EQ(r25, "   Carrier : Local  Uart   : N/A                  DSR: 0 DTR: 0                 ");
  EXPECT_EQ(status_current_page(), kStatusPort);

  // Each mark is shown in 0xF0: "TQUEUE FULL" at columns 67 to 77 of row 24 and "FLOW" at columns
  // 67 to 70 of row 25 (substr is zero-based).
  door_port.xoff_paused = door_port.tx_full = true;
  status_clear();
  status_draw(kStatusPort);
  EXPECT_EQ(row(24).substr(66, 11), "TQUEUE FULL");
  EXPECT_EQ(row(25).substr(66, 4), "FLOW");
  for (int c = 67; c <= 77; ++c) EXPECT_EQ(attr(24, c), 0xF0);
  for (int c = 67; c <= 70; ++c) EXPECT_EQ(attr(25, c), 0xF0);
}

TEST_F(StatusLineTest, NothingIsDrawnWhileTheDisplayIsOff) {
  // status_clear blanks the rows drawn in SetUp. With the display off, neither the draw nor the
  // refresh puts anything back.
  door_session.door_display_on = false;
  status_clear();
  status_draw(kStatusHelp);
  status_refresh();
  EXPECT_EQ(row(24), std::string(80, ' '));
}

TEST_F(StatusLineTest, SysopKeysForEachDropFile) {
  // Which keys the sysop level takes: the last five not with DOOR.SYS or
  // CALLINFO.BBS.  (F5 and F10 wait for the sysop and are tried end to end.)
  const uint16_t flag_keys[] = {KEY_F3, KEY_F4, KEY_F7, KEY_ALT_N, KEY_ALT_X};
  struct Case {
    DropFileKind kind;
    bool flags_taken;
  } cases[] = {
      {DropFileKind::DOOR_SYS, false}, {DropFileKind::CALLINFO_BBS, false}, {DropFileKind::DORINFO, true},
      {DropFileKind::GENERIC_SYS, true}, {DropFileKind::PCBOARD_SYS, true},
  };
  for (const Case& c : cases) {
    door_session.drop_kind = c.kind;
    // sysop_key returns whether the key was taken. Each flag key must be taken exactly for the
    // kinds marked true.
    for (uint16_t key : flag_keys) EXPECT_EQ(sysop_key(key), c.flags_taken) << std::hex << key;
    EXPECT_TRUE(sysop_key(KEY_ALT_H));
    EXPECT_FALSE(sysop_key(KEY_F1));
    // A scan code that is not F8 must be passed by, not ending the door.
    EXPECT_FALSE(sysop_key(0x5B00));  // Shift-F8 is no F8
    EXPECT_FALSE(door_session.door_exiting);
  }
  // The loop ends on PCBOARD.SYS. F8 ends the door with SYSOP_RETURN, and it is tried last because
  // it sets door_exiting.
  EXPECT_TRUE(sysop_key(KEY_F8));
  EXPECT_TRUE(door_session.door_exiting);
  EXPECT_EQ(door_session.door_exit_reason, ExitReason::SYSOP_RETURN);
}

TEST_F(StatusLineTest, TogglesAndPages) {
  // GENERIC_SYS both takes the flag keys and shows the flags on row 25.
  door_session.drop_kind = DropFileKind::GENERIC_SYS;
  sysop_key(KEY_F3);
  EXPECT_TRUE(door_session.printer_on);
  // Columns 19 to 21, the first flag position after the date and its ten blanks.
  EXPECT_EQ(row(25).substr(18, 3), "(P)");  // redrawn at once
  sysop_key(KEY_F7);
  EXPECT_TRUE(door_session.caller_alarm_on);
  EXPECT_TRUE(local_console_bell_off());  // the local bell follows the caller alarm
  sysop_key(KEY_F7);
  EXPECT_FALSE(local_console_bell_off());
  sysop_key(KEY_F3);
  EXPECT_FALSE(door_session.printer_on);

  // Alt-H: 2, 3, 1; none while the display is off.
  for (int page : {kStatusHelp, kStatusPort, kStatusCaller, kStatusHelp}) {
    sysop_key(KEY_ALT_H);
    EXPECT_EQ(status_current_page(), page);
  }
  // F9 turns the display off. Alt-H then leaves the page where it was, and F9 again turns the
  // display back on at page 1.
  sysop_key(KEY_F9);
  EXPECT_FALSE(door_session.door_display_on);
  sysop_key(KEY_ALT_H);
  EXPECT_EQ(status_current_page(), kStatusHelp);
  sysop_key(KEY_F9);
  EXPECT_TRUE(door_session.door_display_on);
  EXPECT_EQ(status_current_page(), kStatusCaller);  // the display back shows page 1
}

}  // namespace
