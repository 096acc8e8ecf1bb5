#include "door/sysop_chat.h"

#include "door/console_info.h"
#include "door/events.h"
#include "door/key_poll.h"
#include "door/output.h"
#include "door/port.h"
#include "door/session.h"

namespace {

constexpr int16_t kCallerColour = 10;  // light green
constexpr int16_t kSysopColour = 14;   // yellow
constexpr uint8_t kEscape = 27;
// While the call is already ending the loop does not stop for it, but
// sleeps in short naps instead of not at all.
constexpr int kEndingNapMs = 50;

bool chatting = false;

// Waits for the next key from either side.
void wait_for_key() {
  if (port_received() > 0) return;
  door_service(door_session.door_exiting ? kEndingNapMs : -1);
}

// One typed character on both screens, in the colour of its side.
void show(uint8_t c, bool sysop, int16_t& colour) {
  int16_t wanted = sysop ? kSysopColour : kCallerColour;
  if (colour != wanted) {
    door_set_colour(wanted);
    colour = wanted;
  }
  door_putc(static_cast<char>(c));
  if (c == '\r') door_putc('\n');
}

}  // namespace

void sysop_chat() {
  if (chatting) return;  // F10 again while chatting
  chatting = true;
  ActivityNote note("chatting with the sysop");
  door_puts_ansi("Press (ESC) to end chat mode. Sysop chat active. ");
  door_newline();
  int16_t colour = -1;
  for (;;) {
    DoorKey key = door_inkey();
    if (key.none()) {
      wait_for_key();
      continue;
    }
    if (key.from_sysop && key.character == kEscape) break;
    // A caller's extended key arrives as Enter; the sysop's others are no text.
    if (key.character != 0) show(key.character, key.from_sysop, colour);
  }
  door_puts_ansi("\r\nSysop chat ended. ");
  chatting = false;
}
