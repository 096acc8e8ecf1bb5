// Sends files by ZMODEM over a terminal device, the way wiredrop does, so the
// sender can be tried against any receiver:
//   zmodem_send_tool [--slow] [--bps N] [--mode M] [--verbose] <device> <file spec>
// --mode is standard (the default), stream or stream-8k.
// Exit status 0 when the last file went over completely, 1 when not, 2 on a
// usage or device error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/zmodem/tty_line.h"
#include "uploader/zmodem.h"

int main(int argc, char** argv) {
  bool slow = false, verbose = false;
  long bps = 0;
  ZmodemMode mode = ZmodemMode::standard;
  int i = 1;
  for (; i < argc && strncmp(argv[i], "--", 2) == 0; ++i) {
    if (strcmp(argv[i], "--slow") == 0) {
      slow = true;
    } else if (strcmp(argv[i], "--verbose") == 0) {
      verbose = true;
    } else if (strcmp(argv[i], "--bps") == 0 && i + 1 < argc) {
      bps = strtol(argv[++i], nullptr, 10);
    } else if (strcmp(argv[i], "--mode") == 0 && i + 1 < argc) {
      if (!zmodem_mode_from_name(argv[++i], mode)) {
        fprintf(stderr, "--mode is %s\n", zmodem_mode_choices().c_str());
        return 2;
      }
    } else {
      break;
    }
  }
  if (argc - i != 2) {
    fprintf(stderr, "usage: zmodem_send_tool [--slow] [--bps N] [--mode M] [--verbose] <device> <file spec>\n");
    return 2;
  }
  TtyLine line;
  line.verbose = verbose;
  if (!line.open_device(argv[i], bps)) {
    perror(argv[i]);
    return 2;
  }
  int result = zmodem_send(line, argv[i + 1], slow, mode);
  printf("result %d\n", result);
  return result == 1 ? 0 : 1;
}
