// The PC timer: 18.2 ticks a second, counted from the start of the program, on
// the monotonic clock.  Tests swap in a clock they drive themselves.
#pragma once

#include <cstdint>

// A source of monotonic time in nanoseconds.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t now_ns() const = 0;
  // The same time to the last timer interrupt (a few milliseconds): cheaper to
  // read where a decision is made for every string written.
  virtual int64_t coarse_ns() const { return now_ns(); }
};

// A clock that only moves when a test moves it.
class TestClock : public Clock {
 public:
  int64_t now_ns() const override { return now_; }
  void advance_ms(int64_t ms) { now_ += ms * 1000000; }
  void advance_ticks(int64_t ticks) { now_ += ticks_to_ns(ticks); }
  static int64_t ticks_to_ns(int64_t ticks) { return (ticks * 10000000000LL + 181) / 182; }

 private:
  int64_t now_ = 0;
};

// Makes `clock` the time source (nullptr: the real monotonic clock again) and
// starts the tick count from zero.
void use_clock(const Clock* clock);

// Ticks of 1/18.2 s since the program started (or since use_clock()).
uint64_t tick_count();

// Milliseconds until tick `tick` arrives (0 when it already has), rounded up,
// for use as a poll() time-out.
int ms_until_tick(uint64_t tick);

// Nanoseconds on the current clock, for time measured in smaller steps.
int64_t clock_now_ns();
// The current clock to its last timer interrupt; never ahead of clock_now_ns().
int64_t clock_coarse_ns();
