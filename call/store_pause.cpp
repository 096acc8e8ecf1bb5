#include "call/store_pause.h"

#include "door/door.h"
#include "door/events.h"
#include "platform/tick_clock.h"

void store_pause(int ms) {
  const int64_t end = clock_now_ns() + static_cast<int64_t>(ms) * 1000000;
  while (!door_session.door_exiting) {
    int64_t left = end - clock_now_ns();
    if (left <= 0) break;
    door_service(static_cast<int>((left + 999999) / 1000000));
  }
}
