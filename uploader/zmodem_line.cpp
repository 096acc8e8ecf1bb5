// Default timing of a ZmodemLine: the platform's tick clock.
#include "uploader/zmodem.h"

#include <poll.h>

#include "platform/tick_clock.h"

uint64_t ZmodemLine::ticks() { return tick_count(); }

void ZmodemLine::wait_ticks(int count) {
  if (count <= 0) return;
  uint64_t until = tick_count() + static_cast<uint64_t>(count);
  while (tick_count() < until) poll(nullptr, 0, ms_until_tick(until));
}
