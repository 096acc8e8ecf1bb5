// The tick arithmetic of the watches, on a clock the test moves.
#include "door/watch.h"

#include <gtest/gtest.h>

#include "door/port.h"
#include "door/session.h"
#include "platform/tick_clock.h"

namespace {

class WatchTest : public ::testing::Test {
 protected:
  // Starts each test with fresh state, the display off and the test clock. Timeouts of 1 and 3
  // mean a warning from minute 1 and the end at minute 3, as the tests below show.
  void SetUp() override {
    door_session = DoorSession{};
    door_session.door_display_on = false;
    door_port = PortState{};
    door_watch = WatchState{};
    use_clock(&clock);
    door_set_timeouts(1, 3);
    watch_start();
  }
  void TearDown() override { use_clock(nullptr); }

  // Moves the clock first, then runs every tick that has come due, in one step.
  void run_ticks(int64_t n) {
    clock.advance_ticks(n);
    watch_run_due_ticks();
  }

  TestClock clock;
};

// The length the watch counts as one minute of inactivity.
constexpr int64_t kDoorMinute = 59 * 19;  // 1121 ticks

TEST_F(WatchTest, InactivityBeepsEachMinuteThenHangsUp) {
  // One tick short of the first minute gives no beep yet; the next tick gives the first.
  run_ticks(kDoorMinute - 1);
  EXPECT_EQ(door_watch.beeps, 0);
  run_ticks(1);
  EXPECT_EQ(door_watch.beeps, 1);  // minute 1: warning
  run_ticks(kDoorMinute);
  EXPECT_EQ(door_watch.beeps, 2);  // minute 2: warning
  EXPECT_FALSE(door_session.door_exiting);
  run_ticks(kDoorMinute - 1);
  EXPECT_FALSE(door_session.door_exiting);
  run_ticks(1);  // minute 3: the end
  EXPECT_TRUE(door_session.door_exiting);
  EXPECT_EQ(door_session.door_exit_reason, ExitReason::KEYBOARD_TIMEOUT);
  EXPECT_EQ(door_watch.beeps, 3);
  EXPECT_TRUE(door_watch.timeout_flag);
  EXPECT_FALSE(door_session.door_remote_off);
}

TEST_F(WatchTest, AKeyRestartsTheCount) {
  // After 2 minutes and 500 ticks, two beeps. The reset starts a full 3 minutes over, so the door
  // ends only after the third new minute.
  run_ticks(kDoorMinute * 2 + 500);
  EXPECT_EQ(door_watch.beeps, 2);
  watch_reset_idle();
  run_ticks(kDoorMinute * 2);
  EXPECT_FALSE(door_session.door_exiting);
  run_ticks(kDoorMinute);
  EXPECT_TRUE(door_session.door_exiting);
}

TEST_F(WatchTest, WarningsStartAtTheWarnLimit) {
  // With 5 and 10, the first beep comes at minute 5, then one each minute to minute 10: minutes 5
  // to 10 give 6 beeps, and the sixth comes with the end.
  door_set_timeouts(5, 10);
  run_ticks(kDoorMinute * 4);
  EXPECT_EQ(door_watch.beeps, 0);
  run_ticks(kDoorMinute);
  EXPECT_EQ(door_watch.beeps, 1);
  run_ticks(kDoorMinute * 5);
  EXPECT_TRUE(door_session.door_exiting);
  EXPECT_EQ(door_watch.beeps, 6);
}

TEST_F(WatchTest, MinuteClockAsksForAStatusRefresh) {
  run_ticks(kDoorMinute - 1);
  EXPECT_FALSE(door_watch.status_refresh_due);
  run_ticks(1);
  EXPECT_TRUE(door_watch.status_refresh_due);
}

TEST_F(WatchTest, CarrierLostAfterTenFailedChecks) {
  // Carrier checks fall every 9 ticks from tick 10, so 10+9*9=91 is the tenth. After 90 ticks
  // there are 9 misses and the door still runs.
  door_port.port_open = true;  // a line that never has carrier
  // Checks fall on ticks 10, 19, 28, ... : the tenth on tick 91.
  run_ticks(90);
  EXPECT_EQ(door_watch.carrier_misses, 9);
  EXPECT_FALSE(door_session.door_exiting);
  run_ticks(1);
  EXPECT_TRUE(door_session.door_exiting);
  EXPECT_TRUE(door_session.door_remote_off);
  EXPECT_EQ(door_session.door_exit_reason, ExitReason::CARRIER_LOST);
}

TEST_F(WatchTest, LocalSessionsHaveNoCarrierWatch) {
  // With no port open no carrier check runs, however many ticks pass.
  run_ticks(1000);
  EXPECT_EQ(door_watch.carrier_misses, 0);
}

TEST_F(WatchTest, NothingButTheBeepAfterTheCallerIsGone) {
  // Once the caller is gone, five minutes bring no counted beep and no timeout exit.
  door_session.door_remote_off = 1;
  run_ticks(kDoorMinute * 5);
  EXPECT_EQ(door_watch.beeps, 0);
  EXPECT_FALSE(door_session.door_exiting);
}

TEST_F(WatchTest, SleepsUntilTheNextDoorSecond) {
  // Idle, no line: nothing to do for 19 ticks (about 1044 ms).
  int ms = watch_ms_until_due();
  EXPECT_GE(ms, 1040);
  EXPECT_LE(ms, 1045);
  door_port.port_open = true;  // a carrier check is due on tick 10
  ms = watch_ms_until_due();
  EXPECT_GE(ms, 545);
  EXPECT_LE(ms, 550);
  clock.advance_ms(ms);
  watch_run_due_ticks();
  EXPECT_EQ(door_watch.carrier_misses, 1);
}

TEST_F(WatchTest, SuspendedTicksAreSkipped) {
  // Ten minutes while suspended count for nothing: one tick after resuming there is still no beep
  // and no exit.
  door_watch.suspended = true;
  run_ticks(kDoorMinute * 10);
  door_watch.suspended = false;
  run_ticks(1);
  EXPECT_EQ(door_watch.beeps, 0);
  EXPECT_FALSE(door_session.door_exiting);
}

}  // namespace
