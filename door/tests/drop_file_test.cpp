// The text drop files: recognition by name, the field tables of each kind, and
// damaged files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "door/drop_file.h"
#include "door/tests/drop_fixture.h"

using namespace std::string_literals;

namespace {

// SetUp resets the shared door_session; the reads below fill the member s.
class DropFile : public ::testing::Test {
 protected:
  void SetUp() override {
    door_session = DoorSession{};
    set_local_time_source(fixed_time_source);
  }
  void TearDown() override { set_local_time_source(nullptr); }

  int read(const std::string& fixture) { return read_drop_file(fixture_path(fixture).c_str(), s); }
  DoorSession s;
};

std::string crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\r\n";
  return out;
}

struct NameCase {
  const char* path;
  int code;
  DropFileKind kind;
  const char* node;  // DORINFO only
};

// The name is matched in both slash styles and either case. A digit after "dorinfo" becomes the
// node, and none leaves it empty. A DOOR.SYS under a "pcboard" directory is taken as PCBOARD_SYS.
// An unknown name, an empty path or a null path gives code 3.
TEST_F(DropFile, RecognisedByNameAnywhereInThePath) {
  const NameCase cases[] = {
      {"c:\\bbs\\node2\\dorinfo2.def", 0, DropFileKind::DORINFO, "2"},
      {"/bbs/DORINFO1.DEF", 0, DropFileKind::DORINFO, "1"},
      {"/bbs/dorinfo.def", 0, DropFileKind::DORINFO, ""},
      {"/bbs/node1/door.sys", 0, DropFileKind::DOOR_SYS, nullptr},
      {"/pcboard/node1/DOOR.SYS", 0, DropFileKind::PCBOARD_SYS, nullptr},
      {"/bbs/callinfo.bbs", 0, DropFileKind::CALLINFO_BBS, nullptr},
      {"/bbs/Generic.Sys", 0, DropFileKind::GENERIC_SYS, nullptr},
      {"/bbs/pcboard.sys", 0, DropFileKind::PCBOARD_SYS, nullptr},
      {"/bbs/chain.txt", 3, DropFileKind::NONE, nullptr},
      {"", 3, DropFileKind::NONE, nullptr},
  };
  for (const auto& c : cases) {
    DoorSession t;
    EXPECT_EQ(recognise_drop_file(c.path, t), c.code) << c.path;
    EXPECT_EQ(t.drop_kind, c.kind) << c.path;
    if (c.node) {
      EXPECT_STREQ(t.door_node, c.node) << c.path;
    }
  }
  DoorSession t;
  EXPECT_EQ(recognise_drop_file(nullptr, t), 3);
  EXPECT_EQ(read_drop_file(nullptr, t), 3);
}

// Code 1 covers a missing file, a directory with the drop name and a FIFO with no writer. A
// one-byte DOOR.SYS gives 2, and one byte over TEXT_DROP_MAX_SIZE gives 9.
TEST_F(DropFile, FileThatCannotBeOpenedOrIsOneByte) {
  ScratchDir dir;
  EXPECT_EQ(read_drop_file((dir / "DOOR.SYS").c_str(), s), 1);
  EXPECT_EQ(read_drop_file((dir / "PCBOARD.SYS").c_str(), s), 1);
  std::filesystem::create_directories(dir / "sub/DOOR.SYS");
  EXPECT_EQ(read_drop_file((dir / "sub/DOOR.SYS").c_str(), s), 1);
  ASSERT_EQ(mkfifo((dir / "DORINFO1.DEF").c_str(), 0600), 0);
  EXPECT_EQ(read_drop_file((dir / "DORINFO1.DEF").c_str(), s), 1);  // no writer: must not hang
  ASSERT_EQ(mkfifo((dir / "PCBOARD.SYS").c_str(), 0600), 0);
  EXPECT_EQ(read_drop_file((dir / "PCBOARD.SYS").c_str(), s), 1);
  write_bytes(dir / "DOOR.SYS", "C");
  EXPECT_EQ(read_drop_file((dir / "DOOR.SYS").c_str(), s), 2);
  write_bytes(dir / "GENERIC.SYS", std::string(TEXT_DROP_MAX_SIZE + 1, 'x'));
  EXPECT_EQ(read_drop_file((dir / "GENERIC.SYS").c_str(), s), 9);
}

// Only a lower-case door.sys exists, yet asking for DOOR.SYS must find and read it.
TEST_F(DropFile, NameFoundWithoutRegardToCase) {
  ScratchDir dir;
  write_bytes(dir / "door.sys", read_bytes(fixture_path("door_sys_52/DOOR.SYS")));
  ASSERT_EQ(read_drop_file((dir / "DOOR.SYS").c_str(), s), 0);
  EXPECT_STREQ(s.door_user_name, "JOHN Q PUBLIC");
}

// The fixture's 52 lines fill the session and its kept record; the checks run in file order.
TEST_F(DropFile, DoorSysFiftyTwoLines) {
  ASSERT_EQ(read("door_sys_52/DOOR.SYS"), 0);
  EXPECT_EQ(s.drop_kind, DropFileKind::DOOR_SYS);
  EXPECT_EQ(s.com_port, 1);
  EXPECT_STREQ(s.door_connect_speed, "14400");
  EXPECT_EQ(s.kept.data_bits, '8');
  EXPECT_STREQ(s.door_node, "2");
  EXPECT_STREQ(s.door_dte_speed, "38400");
  EXPECT_TRUE(s.door_display_on);
  EXPECT_FALSE(s.printer_on);
  EXPECT_TRUE(s.page_bell_on);
  EXPECT_FALSE(s.caller_alarm_on);
  EXPECT_STREQ(s.door_user_name, "JOHN Q PUBLIC");
  EXPECT_STREQ(s.door_user_first_name, "JOHN");
  EXPECT_STREQ(s.city, "SPRINGFIELD, IL");
  EXPECT_STREQ(s.kept.home_phone, "217 555-0100");
  EXPECT_STREQ(s.kept.password, "SECRET");
  EXPECT_STREQ(s.security_text, "110");
  EXPECT_EQ(s.kept.security_level, 110);
  EXPECT_EQ(s.kept.times_on, 27);
  EXPECT_EQ(std::string(s.kept.last_call_date), "940314");
  EXPECT_EQ(s.door_minutes_allowed, 60);
  EXPECT_TRUE(s.door_caller_colour);
  EXPECT_FALSE(s.seven_bit);
  EXPECT_EQ(s.door_page_length, 24);
  EXPECT_STREQ(s.kept.conference_list, "1,2,3");
  EXPECT_EQ(std::string(s.kept.expiration_date), "991231");
  EXPECT_EQ(s.record_number, 42);
  EXPECT_EQ(s.kept.default_protocol_char, 'Z');
  EXPECT_EQ(s.kept.daily_download_k_limit, 9999);
  EXPECT_STREQ(s.kept.directory_path_2, "C:\\PCB\\GEN");
  EXPECT_STREQ(s.sysop_name, "SYSOP SAM");
  EXPECT_STREQ(s.kept.alias, "JQP");
  EXPECT_STREQ(s.event_time, "02:30");
  EXPECT_TRUE(s.error_corrected);
  EXPECT_TRUE(s.ansi);
  EXPECT_EQ(s.time_credit, 10);
  EXPECT_STREQ(s.kept.last_call_time, "09:00");
  EXPECT_STREQ(s.kept.comment, "Likes cats");
  EXPECT_STREQ(s.kept.messages_left, "4");
  // The door's own start time stands for the logon time.
  EXPECT_STREQ(s.start_clock, "10:05:30");
  EXPECT_STREQ(s.logon_time, "10:05");
  EXPECT_FALSE(s.door_page_length_known);
}

// The 31-line and 35-line forms leave fields past their last line empty: no sysop name in the
// first, and no event time or ANSI in the second.
TEST_F(DropFile, DoorSysShortFormsStopWhereTheyEnd) {
  ASSERT_EQ(read("door_sys_31/DOOR.SYS"), 0);
  EXPECT_EQ(s.kept.daily_download_k_limit, 9999);
  EXPECT_STREQ(s.sysop_name, "");

  s = DoorSession{};
  ASSERT_EQ(read("door_sys_35/DOOR.SYS"), 0);
  EXPECT_STREQ(s.sysop_name, "SYSOP SAM");
  EXPECT_STREQ(s.event_time, "");
  EXPECT_FALSE(s.ansi);

  // Only line ends count: a last line without one leaves the short form, a
  // 32nd full line makes it the long form.
  std::string bytes = read_bytes(fixture_path("door_sys_31/DOOR.SYS"));
  s = DoorSession{};
  // Without its CR LF, the appended 32nd line is not counted, so the birth date stays empty.
  ASSERT_EQ(read_text_drop(DropFileKind::DOOR_SYS, bytes + "01-01-60", s, fixed_now), 0);
  EXPECT_STREQ(s.kept.birth_date, "");
  s = DoorSession{};
  ASSERT_EQ(read_text_drop(DropFileKind::DOOR_SYS, bytes + "01-01-60\r\n", s, fixed_now), 0);
  EXPECT_STREQ(s.kept.birth_date, "01-01-60");
}

TEST_F(DropFile, DoorSysLocalAndCutFields) {
  ASSERT_EQ(read("door_sys_local/DOOR.SYS"), 0);
  EXPECT_EQ(s.com_port, 0);
  EXPECT_STREQ(s.door_connect_speed, "Local");
  EXPECT_EQ(s.kept.data_bits, '8');  // line 2 skipped, line 3 read in its place

  struct Case {
    std::vector<std::string> head;
    const char* speed;
    bool colour, seven_bit;
  };
  const Case cases[] = {
      {{"COM2:", "115200"}, "11520", true, false},
      {{"COM2:", "2400"}, "2400", true, false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = c.head;
    // Padding to 52 empty lines keeps every later field at its place.
    lines.resize(52, "");
    lines[19] = "7E";
    s = DoorSession{};
    ASSERT_EQ(read_text_drop(DropFileKind::DOOR_SYS, crlf(lines), s, fixed_now), 0);
    EXPECT_STREQ(s.door_connect_speed, c.speed);
    EXPECT_FALSE(s.door_caller_colour);
    EXPECT_TRUE(s.seven_bit);
  }
}

TEST_F(DropFile, DoorSysGraphicsModes) {
  struct Case {
    const char* mode;
    bool colour, seven_bit;
  };
  // GR gives colour, NG gives none, 7E gives seven-bit without colour, and an empty mode sets
  // neither.
  const Case cases[] = {{"GR", true, false}, {"NG", false, false}, {"7E", false, true}, {"", false, false}};
  for (const auto& c : cases) {
    std::vector<std::string> lines(52, "");
    lines[0] = "COM1:";
    lines[19] = c.mode;
    s = DoorSession{};
    ASSERT_EQ(read_text_drop(DropFileKind::DOOR_SYS, crlf(lines), s, fixed_now), 0);
    EXPECT_EQ(s.door_caller_colour, c.colour) << c.mode;
    EXPECT_EQ(s.seven_bit, c.seven_bit) << c.mode;
  }
}

TEST_F(DropFile, Dorinfo) {
  ASSERT_EQ(read("di_node2/DORINFO2.DEF"), 0);
  EXPECT_EQ(s.drop_kind, DropFileKind::DORINFO);
  EXPECT_STREQ(s.door_node, "2");
  EXPECT_STREQ(s.bbs_name, "QUILL BBS");
  EXPECT_STREQ(s.sysop_name, "SYSOP SAM");
  EXPECT_EQ(s.com_port, 2);
  // The trailing blank from the fixture's speed line is kept.
  EXPECT_STREQ(s.door_connect_speed, "2400 ");
  EXPECT_STREQ(s.door_user_first_name, "MARY");
  EXPECT_STREQ(s.door_user_name, "MARY SMITH");
  EXPECT_STREQ(s.city, "AUSTIN, TX");
  EXPECT_TRUE(s.ansi);
  EXPECT_TRUE(s.door_caller_colour);
  EXPECT_FALSE(s.seven_bit);
  EXPECT_STREQ(s.security_text, "50");
  EXPECT_EQ(s.door_minutes_allowed, 30);
  EXPECT_TRUE(s.door_display_on);

  struct Case {
    const char* port;
    const char* speed_line;
    const char* graphics;
    const char* speed;
    bool ansi, colour, seven_bit;
  };
  // The speed is the leading number of the speed line, and "0 BAUD" on COM0 reads as Local.
  // Graphics 1 gives ANSI without colour, 2 gives both, and 0 gives neither but sets seven-bit.
  const Case cases[] = {
      {"COM1", "14400 BAUD,N,8,1", "1", "14400", true, false, false},
      {"COM0", "0 BAUD", "0", "Local", false, false, true},
      {"COM1", "9600", "2", "9600", true, true, false},
  };
  for (const auto& c : cases) {
    s = DoorSession{};
    // Twelve lines: board, sysop first and last name, port, speed, an unused line, caller first
    // and last name, city, graphics, security and minutes.
    std::string bytes = crlf({"BBS", "A", "B", c.port, c.speed_line, "", "JO", "", "", c.graphics, "5", "10"});
    ASSERT_EQ(read_text_drop(DropFileKind::DORINFO, bytes, s, fixed_now), 0);
    EXPECT_STREQ(s.door_connect_speed, c.speed) << c.port;
    EXPECT_EQ(s.ansi, c.ansi) << c.graphics;
    EXPECT_EQ(s.door_caller_colour, c.colour) << c.graphics;
    EXPECT_EQ(s.seven_bit, c.seven_bit) << c.graphics;
    EXPECT_STREQ(s.door_user_name, "JO ");  // joined with its empty last name
  }
}

TEST_F(DropFile, CallinfoBbs) {
  ASSERT_EQ(read("wildcat/CALLINFO.BBS"), 0);
  EXPECT_EQ(s.drop_kind, DropFileKind::CALLINFO_BBS);
  EXPECT_STREQ(s.door_user_name, "JOHN DOE");
  EXPECT_STREQ(s.door_user_first_name, "JOHN");
  EXPECT_STREQ(s.door_connect_speed, "9600");
  EXPECT_STREQ(s.city, "DALLAS, TX");
  EXPECT_STREQ(s.security_text, "30");
  EXPECT_EQ(s.door_minutes_allowed, 45);
  EXPECT_TRUE(s.door_caller_colour);
  EXPECT_TRUE(s.ansi);
  EXPECT_EQ(s.record_number, 12);
  EXPECT_EQ(s.kept.times_on, 6);  // line 23 replaces line 9
  EXPECT_EQ(s.door_page_length, 23);
  EXPECT_EQ(s.kept.data_bits, '8');
  EXPECT_EQ(s.com_port, 1);
  EXPECT_STREQ(s.door_dte_speed, "38400");
  EXPECT_TRUE(s.kept.callinfo_flag34);
  EXPECT_TRUE(s.error_corrected);
  EXPECT_STREQ(s.door_node, "5");

  struct Case {
    char code;
    const char* colour_line;
    const char* line30;
    const char* speed;
    bool colour;
  };
  const Case cases[] = {
      {'0', "MONO", "R", "2400", false}, {'1', "COLOR", "R", "300", true},  {'2', "", "R", "1200", false},
      {'4', "COLOR", "R", "19200", true}, {'5', "MONO", "R", "Local", false}, {'9', "MONO", "R", "", false},
      {'3', "MONO", "L", "Local", false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines(39, "");
    lines[1] = std::string(1, c.code);
    lines[5] = c.colour_line;
    lines[29] = c.line30;
    lines[30] = "COM2";
    s = DoorSession{};
    ASSERT_EQ(read_text_drop(DropFileKind::CALLINFO_BBS, crlf(lines), s, fixed_now), 0);
    EXPECT_STREQ(s.door_connect_speed, c.speed) << c.code;
    EXPECT_EQ(s.door_caller_colour, c.colour) << c.code;
    EXPECT_EQ(s.com_port, 2);
  }
}

TEST_F(DropFile, GenericSys) {
  ASSERT_EQ(read("generic/GENERIC.SYS"), 0);
  EXPECT_EQ(s.drop_kind, DropFileKind::GENERIC_SYS);
  EXPECT_STREQ(s.sysop_name, "SYSOP SAM");
  EXPECT_EQ(s.com_port, 2);
  EXPECT_STREQ(s.door_connect_speed, "");
  EXPECT_EQ(s.door_minutes_allowed, 25);
  // The five-blank node comes from the fixture and is kept as it stands.
  EXPECT_STREQ(s.door_node, "     ");
  EXPECT_STREQ(s.door_user_name, "");

  s = DoorSession{};
  // A "COM0:" port line makes the session Local, as in DOOR.SYS.
  ASSERT_EQ(read_text_drop(DropFileKind::GENERIC_SYS, crlf({"S", "COM0:", "5"}), s, fixed_now), 0);
  EXPECT_STREQ(s.door_connect_speed, "Local");
}

TEST_F(DropFile, FirstWordRule) {
  struct Case {
    const char* name;
    const char* first;
  };
  const Case cases[] = {
      {"JOHN DOE", "JOHN"},
      {"CHRISTOPHERSONS X", "CHRISTOPHERSON"},  // 15 letters: cut to 14
      {"ABCDEFGHIJKLMN X", "ABCDEFGHIJKLMN"},
      {"MADONNA", "MADONNA"},
      {" LEADING", ""},
  };
  for (const auto& c : cases) {
    s = DoorSession{};
    ASSERT_EQ(read_text_drop(DropFileKind::CALLINFO_BBS, crlf({c.name}), s, fixed_now), 0);
    EXPECT_STREQ(s.door_user_first_name, c.first) << c.name;
  }
}

// Damaged files: every field stays inside its buffer, the fields after a
// damaged line keep their places, and nothing hangs.
TEST_F(DropFile, DamagedTextFiles) {
  // The 5000-character line checks that over-long fields are cut to their buffers: 5 for the
  // speed, 25 for the name and 14 for the first name.
  std::string long_line(5000, 'A');
  std::vector<std::string> lines(52, "");
  lines[0] = "COM1:";
  lines[1] = "14400" + long_line;
  // Only the first character of a Y/N line is looked at, so "Yes" turns the display on.
  lines[5] = "Yes";  // longer than the one character of a Y/N line
  lines[9] = long_line;
  lines[10] = "CITY";
  lines[18] = "99999";  // minutes: held to a 16-bit number
  ASSERT_EQ(read_text_drop(DropFileKind::DOOR_SYS, crlf(lines), s, fixed_now), 0);
  EXPECT_STREQ(s.door_connect_speed, "14400");
  EXPECT_TRUE(s.door_display_on);
  EXPECT_EQ(std::string(s.door_user_name), long_line.substr(0, 25));
  EXPECT_EQ(std::string(s.door_user_first_name), long_line.substr(0, 14));
  EXPECT_STREQ(s.city, "CITY");
  EXPECT_EQ(s.door_minutes_allowed, 32767);

  // No line ends at all: one line, the rest empty.
  s = DoorSession{};
  ASSERT_EQ(read_text_drop(DropFileKind::DOOR_SYS, "COM1:" + long_line, s, fixed_now), 0);
  EXPECT_EQ(s.com_port, 1);
  EXPECT_STREQ(s.door_user_name, "");

  // Binary bytes: a NUL ends a line's text, Ctrl-Z ends the file.
  s = DoorSession{};
  std::string binary = "COM1:\r\n96\0" "00\r\n\xff\xfe\r\n\x01\r\n\x1a" "X\r\nY\r\n"s;
  ASSERT_EQ(read_text_drop(DropFileKind::DOOR_SYS, binary, s, fixed_now), 0);
  EXPECT_STREQ(s.door_connect_speed, "96");
  EXPECT_EQ(s.kept.data_bits, '\xff');
  EXPECT_STREQ(s.door_node, "\x01");
  EXPECT_STREQ(s.door_dte_speed, "");

  // A short file: what is missing reads as empty or 0.
  s = DoorSession{};
  ASSERT_EQ(read_text_drop(DropFileKind::DORINFO, crlf({"BBS", "A"}), s, fixed_now), 0);
  // The sysop name joins the first name "A" with a missing last name, hence the trailing blank.
  EXPECT_STREQ(s.sysop_name, "A ");
  EXPECT_EQ(s.com_port, 0);
  EXPECT_STREQ(s.door_connect_speed, "");  // no port line is not a local session
  EXPECT_EQ(s.door_minutes_allowed, 0);

  // An empty file reads as all empty.
  s = DoorSession{};
  // An empty file still returns 0, not the code 2 given for a one-byte file.
  EXPECT_EQ(read_text_drop(DropFileKind::GENERIC_SYS, "", s, fixed_now), 0);
}

TEST_F(DropFile, UnixLineEnds) {
  std::string bytes = "COM2:\n14400\n8\n3\n";
  ASSERT_EQ(read_text_drop(DropFileKind::DOOR_SYS, bytes, s, fixed_now), 0);
  EXPECT_STREQ(s.door_connect_speed, "14400");
  EXPECT_STREQ(s.door_node, "3");

  // With CR LF present a lone CR or LF stays part of its line.
  s = DoorSession{};
  ASSERT_EQ(read_text_drop(DropFileKind::GENERIC_SYS, "SAM\rX\nY\r\nCOM1:\r\n", s, fixed_now), 0);
  EXPECT_STREQ(s.sysop_name, "SAM\rX\nY");
  EXPECT_EQ(s.com_port, 1);
}

}  // namespace
