// Writes a text file through the door to the caller, line by line through
// door_puts_codes as the store writes its screens, for the throughput
// benchmark (bench_door.py).
//   door_throughput <text file> <drop file> PORT:STD:0
// Reads the whole text first (the store's screens come from memory too, and
// the benchmark counts the output path, not the disk), waits for Enter,
// writes the text, then "END-OF-TEXT".
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "door/door.h"

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) return 2;
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  door_session.door_default_colour = 7;
  if (door_start(argv[2], argv[3], nullptr) != 0) return 1;
  door_set_ansi(1);
  door_puts("READY\r\n");
  door_read_command();
  for (size_t at = 0; at < text.size() && !door_session.door_exiting;) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    door_puts_codes(std::string_view(text).substr(at, end - at));
    at = end;
  }
  door_puts("END-OF-TEXT\r\n");
  door_end();
  return 0;
}
