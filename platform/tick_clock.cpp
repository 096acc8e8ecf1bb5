#include "platform/tick_clock.h"

#include <time.h>

#include <climits>

namespace {

class MonotonicClock : public Clock {
 public:
  int64_t now_ns() const override {
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
  }
  // Read from the kernel's last tick without the processor's time stamp
  // counter, which costs several times as much in a virtual machine.
  int64_t coarse_ns() const override {
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
  }
};

const MonotonicClock monotonic_clock;
const Clock* current_clock = &monotonic_clock;
int64_t start_ns = monotonic_clock.now_ns();

// 18.2 ticks a second: tick t begins at t * 10^10 / 182 ns (rounded up).
int64_t tick_start_ns(uint64_t tick) {
  return static_cast<int64_t>((static_cast<__int128>(tick) * 10000000000LL + 181) / 182);
}

}  // namespace

void use_clock(const Clock* clock) {
  current_clock = clock ? clock : &monotonic_clock;
  start_ns = current_clock->now_ns();
}

int64_t clock_now_ns() { return current_clock->now_ns(); }

int64_t clock_coarse_ns() { return current_clock->coarse_ns(); }

uint64_t tick_count() {
  int64_t elapsed = current_clock->now_ns() - start_ns;
  if (elapsed <= 0) return 0;
  return static_cast<uint64_t>(static_cast<__int128>(elapsed) * 182 / 10000000000LL);
}

int ms_until_tick(uint64_t tick) {
  int64_t due_ns = start_ns + tick_start_ns(tick);
  int64_t wait_ns = due_ns - current_clock->now_ns();
  if (wait_ns <= 0) return 0;
  int64_t ms = (wait_ns + 999999) / 1000000;
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}
