// Scripted sending with pacing and the script's control codes.
#include "uploader/script.h"
#include "uploader/serial_port.h"

int script_send(int port, int pace, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (user_break()) return 0;
    if (pace > 0) SioWaitTicks(pace);
    int byte = static_cast<unsigned char>(text[i]);
    switch (byte) {
      case '!':
        byte = '\r';
        break;
      case '^':
        if (i + 1 >= text.size()) break;  // a lone caret at the end sends nothing
        byte = (static_cast<unsigned char>(text[++i]) + 192) & 0xFF;
        break;
      case ' ':
        SioWaitTicks(4);
        break;
      case '~':
        SioWaitTicks(9);
        byte = ' ';
        break;
      default:
        break;
    }
    line_put(port, byte & 0x7F);
  }
  sio_flush(port);
  return 1;
}
