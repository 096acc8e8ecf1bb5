// The streaming data phase, for a receiver that takes data while it answers
// (full duplex, overlapped I/O, no buffer limit).
//
// The data goes as one stream of ZCRCG subpackets under a single ZDATA
// header.  Every few kilobytes a ZCRCQ asks for an acknowledgement, which the
// receiver sends while the stream goes on; the sender reads the back channel
// after every subpacket without waiting, takes the acknowledgements in and
// answers a ZRPOS at once.  The acknowledgements also bound how far the
// sender runs ahead of what the receiver confirmed: a receiver that stops
// answering stops the stream instead of having the rest of the file poured
// onto a line nobody reads.
#include <algorithm>
#include <vector>

#include "uploader/zmodem_header.h"
#include "uploader/zmodem_steps.h"

namespace {

// A ZCRCQ at least this often, and the most data out without confirmation.
// The limit is well above what a modem line and its queues hold during one
// round trip, so it only stops a stream whose receiver has gone quiet.
constexpr uint32_t kAckSpacing = 8192;
constexpr uint32_t kUnconfirmedLimit = 65536;
// Answers taken while the stream is held that confirm nothing new, at most.
constexpr int kMaxAnswersWhileHeld = kMaxRetries + static_cast<int>(kUnconfirmedLimit / kAckSpacing);

// A reply that ends the current frame without repositioning: a header from
// the receiver was garbled, so the stream starts again under a new header.
constexpr int kNewHeader = -101;

// Long subpackets go on the line in pieces of this size.
constexpr size_t kPiece = 1024;

// The end of a subpacket of `count` bytes, `since_ask` bytes after the last
// ZCRCQ.
uint8_t subpacket_end(const ZmodemSession& s, ssize_t count, uint32_t since_ask) {
  if (count < s.block_length) return ZCRCE;
  if (since_ask + static_cast<uint32_t>(count) >= kAckSpacing) return ZCRCQ;
  return ZCRCG;
}

// What a header read from the back channel means for the stream: 0 to go on,
// otherwise the reply for the data phase.
int answer(ZmodemSession& s, OpenFile& file, int type) {
  if (type == ZACK) {
    note_ack(s, s.rx_pos);
    return 0;
  }
  if (type == ZM_ERROR || type == ZM_TIMEOUT) {
    // Garbled or cut short: it may have been a ZRPOS.  Ending the frame and
    // starting a new one at the transmit position makes a receiver that
    // stands elsewhere say so again.
    if (type == ZM_TIMEOUT) ++s.errors;  // a garbled header has counted already
    return s.errors > kMaxErrors ? ZM_ERROR : kNewHeader;
  }
  zm_status(s, "Trouble?");
  cut_stream(s);
  int verdict = judge_reply(s, file, type);
  if (verdict == kAskAgain) verdict = resynchronise(s, file);
  return verdict;
}

// Reads what the receiver has sent so far, without waiting for more; a pad
// or a CAN starts a header, which is read whole.  0 while the stream may go
// on, otherwise the reply for the data phase.
int listen(ZmodemSession& s, OpenFile& file) {
  for (;;) {
    int c = zm_read_byte(s, 0);
    if (c == ZM_TIMEOUT) return 0;
    if (c < 0) return ZM_ERROR;
    c &= 0x7F;
    if (c != ZPAD && c != CAN) continue;  // flow control, the CR LF after a header, noise
    if (c == CAN) zm_status(s, "CAN !");
    int reply = answer(s, file, zm_read_header(s, c));
    if (reply != 0) return reply;
  }
}

// Holds the stream while too much is unconfirmed, reading the receiver's
// headers as they come.  When none comes in the character time-out, a ZCRCW
// asks for an answer and the sender waits for it as in the standard mode.
int wait_for_confirmation(ZmodemSession& s, OpenFile& file) {
  for (int answers = 0; s.tx_pos - s.acked_pos >= kUnconfirmedLimit; ++answers) {
    int type = zm_read_header(s, -1);
    // Nothing, or only answers that confirm nothing new.
    if (type == ZM_TIMEOUT || answers >= kMaxAnswersWhileHeld) {
      zm_status(s, "No acknowledgement");
      s.ack_requests.clear();
      const uint8_t none = 0;
      zm_send_data(s, &none, 0, ZCRCW);
      return resynchronise(s, file);
    }
    if (type == ZM_NO_CARRIER) return ZM_ERROR;
    int reply = answer(s, file, type);
    if (reply != 0) return reply;
  }
  return 0;
}

// Puts the encoded subpacket on the line a piece at a time and reads the
// back channel between the pieces, so a long subpacket does not keep a
// ZRPOS waiting.  A reply that cut the stream drops the rest; after a
// garbled header the subpacket is finished first, so the frame can end
// cleanly.  0, or the reply.
int put_listening(ZmodemSession& s, OpenFile& file) {
  std::vector<uint8_t> bytes;
  bytes.swap(s.encoder.out);
  int later = 0;
  for (size_t done = 0; done < bytes.size();) {
    size_t left = bytes.size() - done;
    size_t piece = left < 2 * kPiece ? left : kPiece;
    if (s.line_failure == 0) {
      int result = s.line.put(bytes.data() + done, piece);
      if (result < 0) s.line_failure = result;
    }
    done += piece;
    if (later != 0 || done == bytes.size()) continue;
    int reply = listen(s, file);
    if (reply == kNewHeader)
      later = reply;
    else if (reply != 0)
      return reply;
  }
  return later;
}

// Streams subpackets under one ZDATA header until the receiver interrupts or
// the file ends.  Gives the receiver's reply, or 0 at the end of the file.
int stream_blocks(ZmodemSession& s, OpenFile& file, uint8_t* buffer) {
  uint32_t since_ask = 0;
  for (;;) {
    ssize_t n = next_block(s, file, buffer);
    if (n < 0) return ZM_ERROR;
    uint8_t end = subpacket_end(s, n, since_ask);
    encode_block(s, buffer, static_cast<size_t>(n), end);
    since_ask += static_cast<uint32_t>(n);
    if (end == ZCRCQ) {
      s.ack_requests.push_back(s.tx_pos);
      since_ask = 0;
    }
    int reply = put_listening(s, file);
    if (reply == 0) reply = listen(s, file);
    if (reply == 0 && end == ZCRCE) return 0;
    if (reply == 0) reply = wait_for_confirmation(s, file);
    if (reply != 0) return reply;
  }
}

// A frame ended because a header came garbled: an empty ZCRCE closes it so
// the new header is read as one.
void close_frame(ZmodemSession& s) {
  const uint8_t none = 0;
  zm_send_data(s, &none, 0, ZCRCE);
}

}  // namespace

PhaseResult streaming_data_phase(ZmodemSession& s, OpenFile& file, uint8_t* buffer) {
  start_data_phase(s);
  Progress progress{s.tx_pos, 0};
  s.acked_pos = s.tx_pos;
  s.ack_requests.clear();

  for (;;) {  // one ZDATA header each time round
    zm_send_binary_header(s, ZDATA, s.tx_pos);
    int reply = stream_blocks(s, file, buffer);

    if (reply == 0) {
      reply = send_end_of_file(s, file);
      if (reply == ZRINIT) return kPhaseDone;
      if (reply == ZSKIP) return kPhaseSkipped;
      if (reply != ZRPOS || !progress.note_rpos(s)) return kPhaseError;
      continue;
    }

    while (reply != 0) {
      if (reply == kNewHeader) {
        close_frame(s);
        break;
      }
      PhaseResult ended;
      if (!data_goes_on(s, progress, reply, ended)) return ended;
      // Anything already here may be another header.
      reply = listen(s, file);
    }
  }
}
