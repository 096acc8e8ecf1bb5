// Session time: minutes of time texts, the time left across midnight, the
// event adjustment and the time-limit check.
#include <gtest/gtest.h>

#include "door/drop_file.h"
#include "door/pcboard_sys.h"
#include "door/session_time.h"
#include "door/tests/drop_fixture.h"

namespace {

// The time the injected clock hands out; tests move it between calls to stand for time passing
// during a session.
LocalTime clock_now;
// Installed in SetUp through set_local_time_source, so functions that read the local time
// themselves, such as door_time_check, see clock_now instead of the real clock.
LocalTime test_clock() { return clock_now; }

// Every case falls on one fixed day, so cases differ only in hour, minute and second, and a later
// hour than the start can stand for the next day.
LocalTime at(int hour, int minute, int second = 0) { return LocalTime{2026, 12, 12, hour, minute, second}; }

class SessionTime : public ::testing::Test {
 protected:
  // Resets the shared door_session so one test's flags and allowances don't leak into the next.
  void SetUp() override {
    door_session = DoorSession{};
    set_local_time_source(test_clock);
  }
  // Puts back the default time source and closes any PCBOARD.SYS state a test opened, so it
  // doesn't carry into later tests.
  void TearDown() override {
    set_local_time_source(nullptr);
    pcboard_close();
  }
};

TEST_F(SessionTime, MinutesOfTimeTexts) {
  struct Case {
    const char* text;
    int minutes;
  };
  // minutes_of gives hours*60 + minutes and drops seconds: "10:30:59" gives 630, "9:05" gives 545.
  // A bare "12" counts as hours, so 720. Empty or non-digit text gives 0.
  const Case cases[] = {{"10:30", 630}, {"10:30:59", 630}, {"23:59", 1439}, {"00:00", 0},
                        {"", 0},        {"9:05", 545},     {"ab:cd", 0},    {"12", 720}};
  for (const auto& c : cases) EXPECT_EQ(minutes_of(c.text), c.minutes) << c.text;
}

TEST_F(SessionTime, ClockTexts) {
  DoorSession s;
  // The date is MM/DD/YY with a two-digit year (1994 gives 94, 2000 gives 00). The time is
  // HH:MM:SS, zero-padded, and start_clock keeps the start time.
  session_clock_start(s, LocalTime{1994, 3, 14, 9, 5, 7});
  EXPECT_STREQ(s.door_date, "03/14/94");
  EXPECT_STREQ(s.door_time, "09:05:07");
  EXPECT_STREQ(s.start_clock, "09:05:07");
  session_clock_start(s, LocalTime{2000, 1, 2, 23, 59, 59});
  EXPECT_STREQ(s.door_date, "01/02/00");
  session_clock_start(s, LocalTime{2026, 12, 31, 0, 0, 0});
  EXPECT_STREQ(s.door_date, "12/31/26");
}

TEST_F(SessionTime, TimeLeftCountsWholeClockMinutesAcrossMidnight) {
  struct Case {
    LocalTime start, now;
    int allowed, left;
  };
  // Time left is the allowance minus whole clock minutes between start and now. 10:00:59 to
  // 10:01:00 is minute 600 to 601, so 30-1=29. Across midnight, 23:50 is minute 1430 and 00:05 is
  // 5, so 5-1430+1440=15 minutes pass and 15 are left. 12:00 to 13:40 is 100 minutes, so 90-100
  // gives -10; the result is not held at zero.
  const Case cases[] = {
      {at(10, 0, 59), at(10, 1, 0), 30, 29},   // seconds do not count
      {at(10, 0, 0), at(10, 0, 59), 30, 30},
      {at(23, 50, 10), at(0, 5, 0), 30, 15},   // across midnight
      {at(12, 0), at(13, 40), 90, -10},
  };
  for (const auto& c : cases) {
    DoorSession s;
    s.door_minutes_allowed = static_cast<int16_t>(c.allowed);
    session_clock_start(s, c.start);
    EXPECT_EQ(session_time_left(s, c.now), c.left);
    // Room for "HH:MM:SS" and its terminator.
    char expected[9];
    format_clock(c.now, expected);
    EXPECT_STREQ(s.door_time, expected);  // refreshed by the computation
  }
}

// With no time left at the start the caller keeps the door until the clock's
// minute changes.
TEST_F(SessionTime, TimeExpiresTheMinuteAfterTheLastOne) {
  // The caller starts with no minutes at all, so the first change of the clock's minute ends the
  // time.
  door_session.door_minutes_allowed = 0;
  clock_now = at(10, 0, 30);
  session_clock_start(door_session, clock_now);
  session_time_start(door_session, clock_now);
  clock_now = at(10, 0, 59);
  // Still minute 600: no whole minute has passed, 0 minutes are left, and the check does not end
  // the door.
  EXPECT_FALSE(door_time_check());
  EXPECT_EQ(door_session.door_exiting, 0);
  // Minute 601: one minute has passed and 0-1 gives -1. The check sets door_exiting with
  // TIME_EXPIRED and returns true.
  clock_now = at(10, 1, 0);
  EXPECT_TRUE(door_time_check());
  EXPECT_EQ(door_session.door_exiting, 1);
  EXPECT_EQ(door_session.door_exit_reason, ExitReason::TIME_EXPIRED);
  EXPECT_EQ(door_time_left(), -1);
}

// PCBOARD.SYS keeps the time left at offset 109 current on every poll, and the
// time credit as it stood at the start goes back at offset 78.
TEST_F(SessionTime, PcboardTimeLeftAndCreditWrittenBack) {
  ScratchDir dir;
  std::string path = dir / "PCBOARD.SYS";
  // The fixture is copied into a scratch directory so the write-back changes only the copy.
  std::string original = read_bytes(fixture_path("pcb_current/PCBOARD.SYS"));
  write_bytes(path, original);
  ASSERT_EQ(read_drop_file(path.c_str(), door_session), 0);
  clock_now = at(11, 0);
  session_clock_start(door_session, clock_now);
  // false means no event adjustment was made to the allowance.
  EXPECT_FALSE(session_time_start(door_session, clock_now));  // event not active
  door_session.time_credit = 99;  // changed later: the credit set aside goes back

  clock_now = at(11, 20);
  EXPECT_FALSE(door_time_check());
  // The check refreshed the time left in the in-memory image 20 minutes after the start.
  EXPECT_EQ(pcb_int16(pcboard_file.image, PCB_TIME_LEFT), 25);
  // session_time_credit_to_write gives the credit read at the start, so the file gets 5 and not
  // the 99 set afterwards.
  ASSERT_TRUE(pcboard_write_back(session_time_credit_to_write()));
  std::string written = read_bytes(path);
  EXPECT_EQ(pcb_int16(written, PCB_TIME_LEFT), 25);
  EXPECT_EQ(pcb_int16(written, PCB_TIME_CREDIT), 5);
}

TEST_F(SessionTime, EventAdjustment) {
  struct Case {
    DropFileKind kind;
    bool older, active, no_adjust;
    const char* event;
    LocalTime now;
    int allowed;
    bool adjusted;
    int after;
  };
  const auto PCB = DropFileKind::PCBOARD_SYS;
  // The allowance is cut to the whole minutes until the event. At 12:00:45, 12:30 is 30 minutes
  // away, so 45 becomes 30 and the call reports an adjustment. An allowance of 30 or 20 is not
  // more than that and stays. 23:00 to 01:00 crosses midnight: 120 minutes, so 300 becomes 120. An
  // event at the current minute leaves 0. No cut is made for an inactive event, the no-adjust
  // flag, the older PCBOARD.SYS layout or DOOR.SYS.
  const Case cases[] = {
      {PCB, false, true, false, "12:30", at(12, 0, 45), 45, true, 30},
      {PCB, false, true, false, "12:30", at(12, 0), 30, false, 30},   // not more than the time to the event
      {PCB, false, true, false, "12:30", at(12, 0), 20, false, 20},
      {PCB, false, true, false, "01:00", at(23, 0), 300, true, 120},  // event after midnight
      {PCB, false, true, false, "12:00", at(12, 0), 10, true, 0},
      {PCB, false, false, false, "12:30", at(12, 0), 45, false, 45},
      {PCB, false, true, true, "12:30", at(12, 0), 45, false, 45},
      {PCB, true, true, false, "12:30", at(12, 0), 45, false, 45},
      {DropFileKind::DOOR_SYS, false, true, false, "12:30", at(12, 0), 45, false, 45},
  };
  for (const auto& c : cases) {
    DoorSession s;
    s.drop_kind = c.kind;
    s.pcboard_older_layout = c.older;
    s.event_active = c.active;
    s.event_no_adjust = c.no_adjust;
    set_text(s.event_time, c.event);
    s.door_minutes_allowed = static_cast<int16_t>(c.allowed);
    EXPECT_EQ(session_time_start(s, c.now), c.adjusted) << c.event << " " << c.allowed;
    EXPECT_EQ(s.door_minutes_allowed, c.after) << c.event << " " << c.allowed;
  }
}

TEST_F(SessionTime, OlderPcboardMinutesFromLogon) {
  struct Case {
    const char* logon;
    LocalTime now;
    int allowed_today, left;
  };
  // Minutes left are time_allowed_today minus the minutes since logon. 09:15 to 10:00 is 45, so
  // 90-45=45. 23:30 to 00:30 crosses midnight: 60 minutes, so 30. 09:00 to 11:00 is 120 minutes,
  // so -30, which is not held at zero.
  const Case cases[] = {
      {"09:15", at(10, 0), 90, 45},
      {"23:30", at(0, 30), 90, 30},  // logged on before midnight
      {"09:00", at(11, 0), 90, -30},
  };
  for (const auto& c : cases) {
    DoorSession s;
    set_text(s.logon_time, c.logon);
    s.kept.time_allowed_today = static_cast<int16_t>(c.allowed_today);
    session_minutes_from_logon(s, c.now);
    EXPECT_EQ(s.door_minutes_allowed, c.left) << c.logon;
  }
}

}  // namespace
