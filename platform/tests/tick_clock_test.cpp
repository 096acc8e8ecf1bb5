/*
 * Checks the 18.2-per-second tick count and ms_until_tick() against a TestClock that the fixture
 * installs with use_clock() and replaces with the monotonic clock after each test; the last test
 * runs on the real clock.
 */
#include "platform/tick_clock.h"

#include <gtest/gtest.h>

namespace {

class TestClockScope : public ::testing::Test {
 protected:
  void SetUp() override { use_clock(&clock_); }
  void TearDown() override { use_clock(nullptr); }
  TestClock clock_;
};

TEST_F(TestClockScope, CountsEighteenPointTwoTicksASecond) {
  EXPECT_EQ(tick_count(), 0u);
  // Tick 1 begins at 10^10 / 182 ns, rounded up to 54945055 ns, so 54 ms falls short and 55 ms
  // reaches it.
  clock_.advance_ms(54);  // a tick is 54.945 ms
  EXPECT_EQ(tick_count(), 0u);
  clock_.advance_ms(1);
  EXPECT_EQ(tick_count(), 1u);
  // This brings the clock to 1000 ms: 1000 x 182 / 10000 = 18.2, floored to 18.
  clock_.advance_ms(1000 - 55);
  EXPECT_EQ(tick_count(), 18u);
  clock_.advance_ms(9000);
  EXPECT_EQ(tick_count(), 182u);  // exactly 182 after ten seconds
  clock_.advance_ms(3600 * 1000 - 10000);
  EXPECT_EQ(tick_count(), 65520u);  // an hour
}

TEST_F(TestClockScope, TickBoundariesAgreeWithTheWaitTime) {
  for (uint64_t tick = 1; tick < 400; tick += 7) {
    use_clock(&clock_);  // restart the count at the current time
    // The wait is rounded up to whole milliseconds, so one millisecond less must still be short of
    // the tick, and the full wait must reach it.
    int wait = ms_until_tick(tick);
    clock_.advance_ms(wait - 1);
    EXPECT_LT(tick_count(), tick) << tick;
    clock_.advance_ms(1);
    EXPECT_GE(tick_count(), tick) << tick;
    EXPECT_EQ(ms_until_tick(tick), 0);
  }
}

TEST_F(TestClockScope, TicksAdvanceByWholeTicks) {
  clock_.advance_ticks(19);
  EXPECT_EQ(tick_count(), 19u);
  // Each advance rounds its own boundary up, so the total lands on or just past tick 1140 and
  // never reaches the next tick.
  clock_.advance_ticks(59 * 19);
  EXPECT_EQ(tick_count(), 60u * 19u);
}

TEST(RealClock, MovesForward) {
  use_clock(nullptr);
  int64_t before = clock_now_ns();
  // Expects the next tick to be at least a millisecond away, because the count is floored and the
  // wait is rounded up.
  EXPECT_GT(ms_until_tick(tick_count() + 1), 0);
  EXPECT_GE(clock_now_ns(), before);
}

}  // namespace
