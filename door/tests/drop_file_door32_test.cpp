// DOOR32.SYS: its eleven lines in the session, the line it names, and the
// files that name none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/drop_file.h"
#include "door/port_option.h"
#include "door/tests/drop_fixture.h"

namespace {

// Builds the eleven DOOR32.SYS lines in order: comm type, handle, speed, board name, record
// number, real name, alias, security, minutes, emulation and node. Only the first two vary per
// test.
std::vector<std::string> door32_lines(const char* comm = "2", const char* handle = "5") {
  return {comm, handle, "38400", "Quillmart Test BBS v1.0", "42", "Mary Smith", "Shopper",
          "110", "57", "1", "3"};
}

// Every line, the last included, ends in CR LF.
std::string crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\r\n";
  return out;
}

// The fixed time source makes the logon time come out as 10:05.
class Door32 : public ::testing::Test {
 protected:
  void SetUp() override { set_local_time_source(fixed_time_source); }
  void TearDown() override { set_local_time_source(nullptr); }
  // Each read starts from an empty session, so fields left over from an earlier case cannot pass a
  // check.
  int read(const std::string& bytes) {
    s = DoorSession{};
    return read_text_drop(DropFileKind::DOOR32_SYS, bytes, s, fixed_time_source());
  }
  DoorSession s;
};

// Recognition ignores case and needs no directory part; 0 means the name was recognised.
TEST_F(Door32, RecognisedByItsName) {
  for (const char* path : {"/bbs/temp3/DOOR32.SYS", "/bbs/temp3/door32.sys", "door32.sys"}) {
    DoorSession t;
    EXPECT_EQ(recognise_drop_file(path, t), 0) << path;
    EXPECT_EQ(t.drop_kind, DropFileKind::DOOR32_SYS) << path;
  }
}

// The first name is the first word of the real name. Emulation 1 sets both ANSI and caller colour.
// The page length is left unknown because these eleven lines carry none.
TEST_F(Door32, ElevenLinesInTheSession) {
  ASSERT_EQ(read(crlf(door32_lines())), 0);
  EXPECT_EQ(s.drop_kind, DropFileKind::DOOR32_SYS);
  EXPECT_EQ(s.door32_comm_type, 2);
  EXPECT_STREQ(s.door32_handle, "5");
  EXPECT_STREQ(s.door_connect_speed, "38400");
  EXPECT_STREQ(s.bbs_name, "Quillmart Test BBS v1.0");
  EXPECT_EQ(s.record_number, 42);
  EXPECT_STREQ(s.door_user_name, "Mary Smith");
  EXPECT_STREQ(s.door_user_first_name, "Mary");
  EXPECT_STREQ(s.kept.alias, "Shopper");
  EXPECT_STREQ(s.security_text, "110");
  EXPECT_EQ(s.door_minutes_allowed, 57);
  EXPECT_TRUE(s.ansi);
  EXPECT_TRUE(s.door_caller_colour);
  EXPECT_STREQ(s.door_node, "3");
  EXPECT_STREQ(s.logon_time, "10:05");
  EXPECT_TRUE(s.door_display_on);
  EXPECT_FALSE(s.door_page_length_known);
}

// Comm type 0 overrides the 38400 on the speed line.
TEST_F(Door32, FieldVariants) {
  // Comm type 0 is local whatever the speed says.
  auto lines = door32_lines("0", "0");
  ASSERT_EQ(read(crlf(lines)), 0);
  EXPECT_STREQ(s.door_connect_speed, "Local");
  // A board without real names: the handle is the caller's name.
  lines = door32_lines();
  lines[5] = "";
  ASSERT_EQ(read(crlf(lines)), 0);
  EXPECT_STREQ(s.door_user_name, "Shopper");
  // Emulations: plain text has no colour; the others all take ANSI colour.
  const std::pair<const char*, bool> emulations[] = {{"0", false}, {"1", true}, {"2", true},
                                                     {"3", true},  {"4", true}, {"9", false}};
  // Emulation 0 and the unknown 9 give no colour; 1 to 4 give colour.
  for (const auto& [emulation, colour] : emulations) {
    lines = door32_lines();
    lines[9] = emulation;
    ASSERT_EQ(read(crlf(lines)), 0);
    EXPECT_EQ(s.door_caller_colour, colour) << emulation;
  }
  // Unix line ends, blanks around the handle, a last line without its end.
  lines = door32_lines("2", " 7 ");
  std::string unix_text;
  for (const auto& line : lines) unix_text += line + "\n";
  // Dropping the final LF leaves the node line unterminated, and it must still be read as "3".
  unix_text.pop_back();
  ASSERT_EQ(read(unix_text), 0);
  EXPECT_STREQ(s.door32_handle, "7");
  EXPECT_STREQ(s.door_node, "3");
}

// Code 2 is returned when the file names no usable line. That covers fewer than eleven lines, a
// comm type outside 0 to 2, or one that is empty or not a number.
TEST_F(Door32, FilesThatNameNoLineAreRefused) {
  auto ten = door32_lines();
  ten.pop_back();
  const std::pair<const char*, std::string> refused[] = {
      {"one byte", "2"},
      {"empty", ""},
      {"ten lines", crlf(ten)},
      {"comm type 3", crlf(door32_lines("3"))},
      {"comm type missing", crlf(door32_lines(""))},
      {"comm type a word", crlf(door32_lines("telnet"))},
  };
  // The handle " 7 " above reads as "7", so blanks do not count here.
  for (const auto& [what, bytes] : refused) EXPECT_EQ(read(bytes), 2) << what;
}

// With no option, comm type 1 gives HANDLE and 2 gives SOCKET, using the handle as the descriptor,
// with 0 allowed. A handle that is empty, not a whole number, negative, or too large for a
// descriptor gives code 7, NONE and -1.
TEST_F(Door32, TheLineItNames) {
  struct Case {
    const char* comm;
    const char* handle;
    const char* option;
    int code;
    PortKind kind;
    int descriptor;
  };
  const Case cases[] = {
      {"2", "5", nullptr, 0, PortKind::SOCKET, 5},
      {"1", "6", nullptr, 0, PortKind::HANDLE, 6},
      {"2", "0", nullptr, 0, PortKind::SOCKET, 0},
      {"0", "x", nullptr, 0, PortKind::NONE, -1},  // local: the handle means nothing
      {"2", "", nullptr, 7, PortKind::NONE, -1},
      {"2", "five", nullptr, 7, PortKind::NONE, -1},
      {"2", "-1", nullptr, 7, PortKind::NONE, -1},
      {"2", "5x", nullptr, 7, PortKind::NONE, -1},
      {"1", "99999999999", nullptr, 7, PortKind::NONE, -1},
      // An option decides over the handle.
      {"2", "five", "PORT:TEL:0", 0, PortKind::TELNET, 0},
      {"1", "6", "PORT:TTY:/dev/ttyUSB0", 0, PortKind::TTY, -1},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(read(crlf(door32_lines(c.comm, c.handle))), 0);
    PortChoice choice;
    std::string what = std::string(c.comm) + "/" + c.handle;
    EXPECT_EQ(choose_port(s, nullptr, c.option, choice), c.code) << what;
    EXPECT_EQ(choice.kind, c.kind) << what;
    EXPECT_EQ(choice.descriptor, c.descriptor) << what;
  }
}

}  // namespace
