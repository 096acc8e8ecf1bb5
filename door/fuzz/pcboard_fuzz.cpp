// PCBOARD.SYS images from arbitrary bytes: the reader never looks outside the
// image, and the write-back helpers stay inside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "door/pcboard_sys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string image(reinterpret_cast<const char*>(data), size);
  DoorSession s;
  if (pcboard_parse(image, s) == 0) {
    if (s.door_user_name[sizeof s.door_user_name - 1] != '\0') std::abort();
    if (s.door_node[sizeof s.door_node - 1] != '\0') std::abort();
    pcb_put_int16(image, PCB_TIME_CREDIT, s.time_credit);
    pcb_put_int16(image, PCB_OLD_TIME_CREDIT, s.time_credit);
    pcb_put_int16(image, PCB_TIME_LEFT, s.door_minutes_allowed);
    if (image.size() != size) std::abort();
  }
  if (size >= 4) mbf_seconds_to_minutes(data);
  return 0;
}
