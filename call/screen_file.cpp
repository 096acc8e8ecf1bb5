#include "call/screen_file.h"

#include <string>

#include "door/door.h"
#include "platform/text_file.h"

void show_screen_file(std::string_view name) {
  door_set_colour(0);
  DosTextReader reader;
  if (!reader.open(name.substr(0, 81))) return;
  int lines = 1;
  std::string line;
  for (;;) {
    if (lines == door_session.door_page_length) {
      door_press_enter();
      door_backspace(30);
      lines = 0;
    }
    // A caller who has gone (or whose time is up) gets no more pages.
    if (door_session.door_exiting) break;
    if (!reader.read_line(line, 1023) || reader.hit_end()) break;
    door_puts_codes(line);
    door_puts("\r");
    ++lines;
  }
  door_set_colour(0);
}
