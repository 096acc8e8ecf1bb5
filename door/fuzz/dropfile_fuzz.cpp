// Text drop files and port options from arbitrary bytes.  The first byte picks
// the kind; the rest is the file.  The same bytes, cut at the first NUL, are
// also tried as a port option.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "door/drop_file.h"
#include "door/port_option.h"

namespace {

template <size_t N>
void check_terminated(const char (&field)[N]) {
  if (field[N - 1] != '\0') std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const DropFileKind kinds[] = {DropFileKind::DOOR_SYS, DropFileKind::DORINFO, DropFileKind::CALLINFO_BBS,
                                       DropFileKind::GENERIC_SYS, DropFileKind::DOOR32_SYS};
  DropFileKind kind = kinds[data[0] % 5];
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  DoorSession s;
  LocalTime now;
  read_text_drop(kind, bytes, s, now);
  check_terminated(s.door_user_name);
  check_terminated(s.door_user_first_name);
  check_terminated(s.sysop_name);
  check_terminated(s.door_connect_speed);
  check_terminated(s.door_node);
  check_terminated(s.city);
  check_terminated(s.kept.conference_list);
  check_terminated(s.door32_handle);
  check_terminated(s.kept.alias);

  std::string option(bytes.substr(0, bytes.find('\0')));
  PortChoice choice;
  choose_port(s, option.c_str(), nullptr, choice);
  choose_port(s, nullptr, option.c_str(), choice);
  return 0;
}
