// The standard data phase: blocks under a ZDATA header, each acknowledged on
// a fast link, streamed without acknowledgement on a slow one; the receiver's
// interruptions are looked for after every block without waiting.
#include "uploader/zmodem_header.h"
#include "uploader/zmodem_steps.h"

namespace {

// The end of a block of `count` bytes (the window count goes down with it).
uint8_t block_end(ZmodemSession& s, ssize_t count) {
  if (count < s.block_length) return ZCRCE;
  if (s.rx_buffer_length != 0 && (s.window -= static_cast<int>(count)) <= 0) return ZCRCW;
  if (s.slow_link) return ZCRCG;
  return ZCRCW;
}

// Takes what the receiver has sent so far, without waiting for more.  True
// when a pad or a CAN shows that a header is coming (or the carrier went).
bool receiver_interrupts(ZmodemSession& s, bool report) {
  for (;;) {
    int c = zm_read_byte(s, 0);
    if (c < 0) return c == ZM_NO_CARRIER;
    c &= 0x7F;
    if (c == CAN) {
      if (report) zm_status(s, "CAN !");
      return true;
    }
    if (c == ZPAD) return true;
  }
}

// Sends blocks under one ZDATA header until the receiver must answer or the
// file ends.  Gives the receiver's answer, or 0 at the end of the file.
int send_blocks(ZmodemSession& s, OpenFile& file, uint8_t* buffer) {
  for (;;) {
    ssize_t n = next_block(s, file, buffer);
    if (n < 0) return ZM_ERROR;
    uint8_t end = block_end(s, n);
    send_block(s, buffer, static_cast<size_t>(n), end);
    if (end == ZCRCW) return resynchronise(s, file);
    if (receiver_interrupts(s, true)) {
      if (s.line_failure != 0) return ZM_ERROR;
      zm_status(s, "Trouble?");
      cut_stream(s);
      return resynchronise(s, file);
    }
    if (end == ZCRCE) return 0;
  }
}

}  // namespace

PhaseResult standard_data_phase(ZmodemSession& s, OpenFile& file, uint8_t* buffer) {
  start_data_phase(s);
  Progress progress{s.tx_pos, 0};

  zm_pause(s, 1);
  for (;;) {  // one ZDATA header each time round
    zm_send_binary_header(s, ZDATA, s.tx_pos);
    s.window = s.rx_buffer_length;
    int reply = send_blocks(s, file, buffer);

    if (reply == 0) {
      reply = send_end_of_file(s, file);
      if (reply == ZRINIT) return kPhaseDone;
      if (reply == ZSKIP) return kPhaseSkipped;
      if (reply != ZRPOS || !progress.note_rpos(s)) return kPhaseError;
      zm_pause(s, 1);
      continue;
    }

    for (;;) {
      PhaseResult ended;
      if (!data_goes_on(s, progress, reply, ended)) return ended;
      // Anything still arriving may be another header.
      if (!receiver_interrupts(s, false)) break;
      if (s.line_failure != 0) return kPhaseError;
      reply = resynchronise(s, file);
    }
  }
}
