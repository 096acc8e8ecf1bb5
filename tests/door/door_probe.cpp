// A door for the tests of the door framework: starts a session the way qmart
// does and then runs one long output, for what the store's menu does not
// reach yet (listings with Ctrl-K, output held by Ctrl-S).
//
//   door_probe listing <lines> <drop file> [port options]
//       Ctrl-K checking on; writes numbered lines until Ctrl-K, then
//       "STOPPED AT <n>".
//   door_probe flood <lines> <drop file> [port options]
//       writes numbered lines without abort checking, then "DONE" and echoes
//       the next line typed as "GOT [<line>]".
//   door_probe run <program> <drop file> [port options]
//       runs the program with the argument "hello" on the caller's line, then
//       "STATUS <n>" and echoes the next line typed as "GOT [<line>]".
//   door_probe lines <count> <drop file> [port options]
//       reads <count> lines, echoing each as "GOT [<line>] KEY <word>" with
//       the extended key that ended it (0000: Enter).
// Each waits for one line (Enter) before it begins.  When the door cannot start,
// door_start's code goes to standard error ("door_start <n>") and the status is 1.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "door/door.h"
#include "door/run_program.h"

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  const char* mode = argv[1];
  int lines = std::atoi(argv[2]);
  door_session.door_default_colour = 7;
  if (int rc = door_start(argv[3], argc > 4 ? argv[4] : nullptr, argc > 5 ? argv[5] : nullptr); rc != 0) {
    std::fprintf(stderr, "door_start %d\n", rc);  // the code, for the tests of bad drop files
    return 1;
  }
  door_set_ansi(1);
  door_puts("READY\r\n");
  door_read_command();

  char text[192];
  if (std::strcmp(mode, "listing") == 0) {
    door_abort_enable();
    int n = 1;
    for (; n <= lines && !door_session.door_exiting; ++n) {
      std::snprintf(text, sizeof text, "Line %06d of the listing, long enough to fill a row.\r\n", n);
      door_puts(text);
      if (door_check_abort()) break;
    }
    door_abort_disable();
    std::snprintf(text, sizeof text, "\r\nSTOPPED AT %d\r\n", n);
    door_puts(text);
  } else if (std::strcmp(mode, "lines") == 0) {
    for (int n = 0; n < lines && !door_session.door_exiting; ++n) {
      TypedLine line = door_read_command();
      std::snprintf(text, sizeof text, "GOT [%s] KEY %04X\r\n", line.text.c_str(), line.extended_key);
      door_puts(text);
    }
  } else if (std::strcmp(mode, "run") == 0) {
    int status = door_run_program(argv[2], "hello");
    std::snprintf(text, sizeof text, "STATUS %d\r\n", status);
    door_puts(text);
    door_read_command();
    std::snprintf(text, sizeof text, "GOT [%s]\r\n", door_session.door_input_buffer);
    door_puts(text);
  } else {
    for (int n = 1; n <= lines && !door_session.door_exiting; ++n) {
      std::snprintf(text, sizeof text, "Line %06d of the flood, long enough to fill a row.\r\n", n);
      door_puts(text);
    }
    door_puts("DONE\r\n");
    door_read_command();
    std::snprintf(text, sizeof text, "GOT [%s]\r\n", door_session.door_input_buffer);
    door_puts(text);
  }
  door_end();
  return 0;
}
