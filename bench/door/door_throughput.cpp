// Writes a text file through the door to the caller, line by line through
// door_puts_codes as the store writes its screens, for the throughput
// benchmark (bench_door.py).
//   door_throughput <text file> <drop file> PORT:STD:0
// Waits for Enter, writes the text, then "END-OF-TEXT".
#include <cstdio>
#include <string>

#include "door/door.h"

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  std::FILE* text = std::fopen(argv[1], "rb");
  if (!text) return 2;
  door_session.door_default_colour = 7;
  if (door_start(argv[2], argv[3], nullptr) != 0) return 1;
  door_set_ansi(1);
  door_puts("READY\r\n");
  door_read_command();
  char line[1024];
  while (std::fgets(line, sizeof line, text) && !door_session.door_exiting) door_puts_codes(line);
  std::fclose(text);
  door_puts("END-OF-TEXT\r\n");
  door_end();
  return 0;
}
