// PCBOARD.SYS: both layouts, the Microsoft Binary Format times, the lock held
// for the call and the write-back that changes only the fields it owns.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "door/drop_file.h"
#include "door/pcboard_sys.h"
#include "door/tests/drop_fixture.h"
#include "platform/file_lock.h"

namespace {

// Each test parses into its own DoorSession s, while SetUp resets the global door_session.
// TearDown calls pcboard_close so that a file left open or locked by a failed test does not carry
// into the next one.
class Pcboard : public ::testing::Test {
 protected:
  void SetUp() override { door_session = DoorSession{}; }
  void TearDown() override { pcboard_close(); }
  DoorSession s;
};

// Loads the stored PCBOARD.SYS image from the named fixture folder as raw bytes.
std::string fixture(const char* folder) { return read_bytes(fixture_path(std::string(folder) + "/PCBOARD.SYS")); }

TEST_F(Pcboard, CurrentLayout) {
  // A return of 0 means the image was accepted. The other codes are exercised in
  // FilesWithoutACaller.
  ASSERT_EQ(pcboard_parse(fixture("pcb_current"), s), 0);
  EXPECT_EQ(s.drop_kind, DropFileKind::PCBOARD_SYS);
  EXPECT_FALSE(s.pcboard_older_layout);
  EXPECT_TRUE(s.door_page_length_known);
  EXPECT_TRUE(s.door_display_on);
  EXPECT_FALSE(s.printer_on);
  EXPECT_FALSE(s.page_bell_on);
  EXPECT_TRUE(s.caller_alarm_on);
  EXPECT_EQ(s.sysop_next, ' ');
  EXPECT_TRUE(s.error_corrected);
  EXPECT_TRUE(s.door_caller_colour);
  EXPECT_TRUE(s.ansi);
  EXPECT_FALSE(s.seven_bit);
  EXPECT_EQ(s.kept.node_chat_status, 'U');
  EXPECT_STREQ(s.door_dte_speed, "38400");
  EXPECT_STREQ(s.door_connect_speed, "14400");
  EXPECT_EQ(s.record_number, 42);
  EXPECT_STREQ(s.door_user_first_name, "JOHN");
  EXPECT_STREQ(s.kept.password, "SECRET      ");
  EXPECT_EQ(s.kept.logon_minute, 600);
  EXPECT_EQ(s.kept.time_used_today, 15);
  EXPECT_STREQ(s.logon_time, "10:00");
  EXPECT_EQ(s.kept.time_allowed_today, 60);
  EXPECT_EQ(s.time_credit, 5);
  EXPECT_STREQ(s.door_user_name, "JOHN DOE ");
  EXPECT_EQ(s.door_minutes_allowed, 45);
  EXPECT_STREQ(s.door_node, "3");  // from the last two bytes of a long file
  EXPECT_STREQ(s.event_time, "23:59");
  EXPECT_FALSE(s.event_active);
  EXPECT_FALSE(s.event_no_adjust);
  EXPECT_EQ(s.com_port, 1);
}

TEST_F(Pcboard, NodeNumberAndGraphics) {
  // This fixture is exactly 128 bytes, so only the single node byte can supply the node number.
  std::string image = fixture("pcb_current_128");
  ASSERT_EQ(image.size(), 128u);
  ASSERT_EQ(pcboard_parse(image, s), 0);
  EXPECT_STREQ(s.door_node, "7");  // the node byte: no bytes past 128

  // Once byte 111 holds 0xFF, the node comes from the 16-bit little-endian value in bytes 126 and
  // 127. Here those bytes are 12 and 0, giving "12".
  image[111] = '\xFF';
  image[126] = 12;
  image[127] = 0;
  ASSERT_EQ(pcboard_parse(image, s), 0);
  EXPECT_STREQ(s.door_node, "12");

  struct Case {
    char graphics;
    char byte128;
    bool ansi, colour, seven_bit;
  };
  // Byte 11 is the graphics letter, and byte 128 exists only in longer files. 'Y' turns on ANSI
  // and colour and '7' means seven-bit. A nonzero byte 128 turns on ANSI without colour, so 'N'
  // with byte 128 set to 1 gives ANSI but no colour.
  const Case cases[] = {
      {'Y', 0, true, true, false}, {'N', 0, false, false, false}, {'7', 0, false, false, true},
      {'N', 1, true, false, false}, {'7', 3, true, false, true},
  };
  for (const auto& c : cases) {
    std::string longer = fixture("pcb_current");
    longer[11] = c.graphics;
    longer[128] = c.byte128;
    // The session is reset each round so that flags from the previous case cannot leak through.
    s = DoorSession{};
    ASSERT_EQ(pcboard_parse(longer, s), 0);
    EXPECT_EQ(s.ansi, c.ansi) << c.graphics << int(c.byte128);
    EXPECT_EQ(s.door_caller_colour, c.colour) << c.graphics;
    EXPECT_EQ(s.seven_bit, c.seven_bit) << c.graphics;
  }
}

TEST_F(Pcboard, FullNameKeepsThreePieces) {
  struct Case {
    const char* field;  // 25 characters
    const char* name;
  };
  // The 25-character name field at offset 84 keeps at most three words, so JR is dropped in the
  // third case. A field filled to all 25 characters comes back whole.
  const Case cases[] = {
      {"JOHN DOE                 ", "JOHN DOE "},
      {"MADONNA                  ", "MADONNA  "},
      {"JOHN Q PUBLIC JR         ", "JOHN Q PUBLIC"},
      {"ABCDEFGHIJKL MNOPQRSTUVWX", "ABCDEFGHIJKL MNOPQRSTUVWX"},
  };
  for (const auto& c : cases) {
    std::string image = fixture("pcb_current");
    image.replace(84, 25, c.field);
    ASSERT_EQ(pcboard_parse(image, s), 0);
    EXPECT_STREQ(s.door_user_name, c.name) << c.field;
  }
}

TEST_F(Pcboard, MicrosoftBinaryFormat) {
  struct Case {
    unsigned char bytes[4];
    double value;
    int16_t minutes;
  };
  // Microsoft Binary Format keeps the exponent in the last byte, biased by 128, and the sign in
  // the top bit of the third byte, above an implied leading 1. For example, 0x20,0x84 is binary
  // 0.101 times 2 to the 4th, which is 10. Seconds become minutes by truncation toward zero: 5459
  // seconds give 90 and -90 seconds give -1. A value too large for int16 gives INT16_MAX.
  const Case cases[] = {
      {{0x00, 0x00, 0x00, 0x81}, 1.0, 0},
      {{0x00, 0x00, 0x80, 0x81}, -1.0, 0},
      {{0x00, 0x00, 0x00, 0x80}, 0.5, 0},
      {{0x00, 0x00, 0x20, 0x84}, 10.0, 0},
      {{0x12, 0x34, 0x56, 0x00}, 0.0, 0},         // exponent 0 is zero
      {{0x00, 0x98, 0x2A, 0x8D}, 5459.0, 90},     // 90 minutes 59 seconds
      {{0x00, 0x00, 0xB4, 0x87}, -90.0, -1},      // toward zero
      {{0xFF, 0xFF, 0x7F, 0xFF}, 1.7014117e38, INT16_MAX},
  };
  for (const auto& c : cases) {
    // The tolerance is one part in a million of the expected value, plus a tiny absolute term so
    // that the zero case still has a margin.
    EXPECT_NEAR(mbf_single(c.bytes), c.value, std::abs(c.value) * 1e-6 + 1e-9);
    EXPECT_EQ(mbf_seconds_to_minutes(c.bytes), c.minutes) << c.value;
  }
}

TEST_F(Pcboard, OlderLayout) {
  std::string image = fixture("pcb_older");
  ASSERT_EQ(pcboard_parse(image, s), 0);
  EXPECT_TRUE(s.pcboard_older_layout);
  EXPECT_TRUE(s.printer_on);
  EXPECT_EQ(s.sysop_next, 'N');
  EXPECT_STREQ(s.door_connect_speed, "2400");
  EXPECT_EQ(s.com_port, 1);
  EXPECT_STREQ(s.door_user_name, "MARY ANN SMITH");
  EXPECT_STREQ(s.door_user_first_name, "MARY");
  EXPECT_FALSE(s.door_caller_colour);
  EXPECT_EQ(s.record_number, 17);
  EXPECT_EQ(s.kept.logon_minute, 555);
  EXPECT_EQ(s.kept.time_allowed_today, 90);
  EXPECT_STREQ(s.logon_time, "09:15");
  EXPECT_EQ(s.kept.pcboard_conference, 2);
  EXPECT_EQ(s.time_credit, 7);
  EXPECT_TRUE(s.error_corrected);
  EXPECT_EQ(s.kept.node_chat_status, 'A');
  // In the older layout the node comes back as five blanks.
  EXPECT_STREQ(s.door_node, "     ");

  // Overwriting the start of the speed field at offset 10 with "Loca" is enough for the speed to
  // read as Local, and that sets the COM port to 0.
  image.replace(10, 4, "Loca");
  ASSERT_EQ(pcboard_parse(image, s), 0);
  EXPECT_STREQ(s.door_connect_speed, "Local");
  EXPECT_EQ(s.com_port, 0);
}

TEST_F(Pcboard, FilesWithoutACaller) {
  std::string good = fixture("pcb_current");
  struct Case {
    std::string image;
    int code;
    const char* what;
  };
  std::string blank_head = good;
  blank_head.replace(9, 20, std::string(20, ' '));
  std::string blank_first = good;
  blank_first[25] = ' ';
  std::string older_blank_first = fixture("pcb_older");
  older_blank_first[41] = ' ';
  // An image is refused with code 2 when it is shorter than 128 bytes, or when the twenty bytes
  // from offset 9 or the first character of the first name are blank, in either layout. An image
  // of exactly 128 bytes passes, and one byte past PCBOARD_MAX_SIZE gives code 9.
  const Case cases[] = {
      {"", 2, "empty"},
      {"-", 2, "one byte"},
      {good.substr(0, 127), 2, "127 bytes"},
      {good.substr(0, 128), 0, "128 bytes"},
      {blank_head, 2, "20 blanks from offset 9"},
      {blank_first, 2, "blank first name"},
      {older_blank_first, 2, "older layout, blank first name"},
      {std::string(PCBOARD_MAX_SIZE + 1, '-'), 9, "too long"},
  };
  for (const auto& c : cases) {
    DoorSession t;
    EXPECT_EQ(pcboard_parse(c.image, t), c.code) << c.what;
  }
}

// The door's changes land in their own fields; every other byte is written back
// as it was read, and the file keeps its length.
TEST_F(Pcboard, WriteBackChangesOnlyItsFields) {
  struct Case {
    const char* folder;
    size_t credit_offset;
    bool time_left_kept;
  };
  // The credit field sits at offset 78 in both current layouts and at 119 in the older one. Only
  // the current layouts get their time-left field at offset 109 rewritten.
  const Case cases[] = {{"pcb_current", 78, true}, {"pcb_current_128", 78, true}, {"pcb_older", 119, false}};
  for (const auto& c : cases) {
    ScratchDir dir;
    std::string path = dir / "PCBOARD.SYS";
    std::string original = fixture(c.folder);
    write_bytes(path, original);

    s = DoorSession{};
    ASSERT_EQ(read_drop_file(path.c_str(), s), 0) << c.folder;
    pcboard_set_flag(PCB_DISPLAY_ON, false);
    pcboard_set_flag(PCB_PRINTER_ON, true);
    pcboard_set_sysop_next('X');
    pcboard_set_time_left(-3);
    // The write-back takes the new credit, 1234, and also closes the file, as the next check
    // shows.
    ASSERT_TRUE(pcboard_write_back(1234));
    EXPECT_FALSE(pcboard_is_open());

    std::string expected = original;
    // Display off and printer on are stored as the two-character fields " 0" and "-1" in bytes 0
    // to 3, and byte 8 takes the sysop-next character.
    expected.replace(0, 4, " 0-1");
    expected[8] = 'X';
    if (c.time_left_kept) pcb_put_int16(expected, 109, -3);
    pcb_put_int16(expected, c.credit_offset, 1234);
    std::string written = read_bytes(path);
    // Every byte is compared, so any change outside these fields, or any change in length, fails
    // and names its offset.
    ASSERT_EQ(written.size(), original.size()) << c.folder;
    for (size_t i = 0; i < written.size(); ++i) {
      EXPECT_EQ(written[i], expected[i]) << c.folder << " offset " << i;
    }
  }
}

TEST_F(Pcboard, HeldUnderAnExclusiveLockForTheCall) {
  ScratchDir dir;
  std::string path = dir / "pcboard.sys";
  write_bytes(path, fixture("pcb_current"));
  // The file on disk has a lower-case name while the name passed is upper case, and the read still
  // succeeds.
  ASSERT_EQ(read_drop_file((dir / "PCBOARD.SYS").c_str(), s), 0);

  int other = ::open(path.c_str(), O_RDWR);
  ASSERT_GE(other, 0);
  // While the door holds the file, another descriptor cannot take even a shared lock.
  EXPECT_FALSE(lock_range(other, 0, 0, LockKind::Shared, false));
  ASSERT_TRUE(pcboard_write_back(s.time_credit));
  // After the write-back the door's lock is gone, so an exclusive lock succeeds.
  EXPECT_TRUE(lock_range(other, 0, 0, LockKind::Exclusive, false));

  // Another door holding the file: it cannot be opened.
  DoorSession t;
  // With the other descriptor now holding the exclusive lock, read_drop_file returns 1, the same
  // code a missing file gives.
  EXPECT_EQ(read_drop_file(path.c_str(), t), 1);
  ::close(other);
}

TEST_F(Pcboard, ShortOrMissingFileOnDisk) {
  ScratchDir dir;
  std::string path = dir / "PCBOARD.SYS";
  // A missing file gives 1. A file cut to 100 bytes is read but fails parsing with 2, and it is
  // not left open.
  EXPECT_EQ(read_drop_file(path.c_str(), s), 1);
  write_bytes(path, fixture("pcb_current").substr(0, 100));
  EXPECT_EQ(read_drop_file(path.c_str(), s), 2);
  EXPECT_FALSE(pcboard_is_open());
}

}  // namespace
