/*
 * Builds the data-phase steps from the session's line operations. next_block reads the file,
 * send_block or encode_block emits a subpacket and lets the block length grow, and resynchronise
 * reads headers through judge_reply. judge_reply applies a ZRPOS by seeking the file and resetting
 * tx_pos and the acknowledgement state. take_reposition and Progress shrink blocks and bound
 * repeated repositionings, and data_goes_on combines them into one decision for each reply.
 */
#include "uploader/zmodem_steps.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>

#include "uploader/zmodem_header.h"

OpenFile::~OpenFile() {
  if (fd >= 0) close(fd);
}

bool Progress::note_rpos(const ZmodemSession& s) {
  if (s.rx_pos > furthest) {
    furthest = s.rx_pos;
    stalls = 0;
    return true;
  }
  // A ZRPOS that gets no further counts a stall; the tenth in a row without progress makes stalls
  // reach kMaxRetries and gives false.
  return ++stalls < kMaxRetries;
}

bool ctrl_x_pressed(ZmodemSession& s) {
  // Drains all waiting keys until key() reports none; 24 is Ctrl-X.
  for (;;) {
    int key = s.line.key();
    if (key < 0) return false;
    if (key == 24) return true;
  }
}

bool seek_to(OpenFile& file, uint32_t position) {
  // A position equal to the size is allowed; the next read then gives 0 bytes.
  if (position > file.size) return false;
  return lseek(file.fd, static_cast<off_t>(position), SEEK_SET) == static_cast<off_t>(position);
}

ssize_t read_block(int fd, uint8_t* buffer, size_t count) {
  size_t got = 0;
  while (got < count) {
    ssize_t n = read(fd, buffer + got, count - got);
    // An interrupted read is retried; 0 means end of file and ends the loop with a short count.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

bool is_failure(int type) {
  return type == ZABORT || type == ZFIN || type == ZCAN || type == ZM_NO_CARRIER ||
         type == ZM_TIMEOUT;
}

void start_data_phase(ZmodemSession& s) {
  s.block_length = s.max_block;
  s.blocks_needed = 1;
  s.good_blocks = 0;
}

ssize_t next_block(ZmodemSession& s, OpenFile& file, uint8_t* buffer) {
  if (ctrl_x_pressed(s)) {
    zm_status(s, "Aborted by USER");
    zm_cancel(s);
    return -1;
  }
  ssize_t n = read_block(file.fd, buffer, static_cast<size_t>(s.block_length));
  // A count of 0 at end of file is passed on, not treated as an error.
  if (n < 0) {
    zm_status(s, "Error reading disk");
    zm_cancel(s);
  }
  return n;
}

namespace {

const char* end_name(uint8_t end) {
  switch (end) {
    case ZCRCE:
      return "ZCRCE";
    case ZCRCG:
      return "ZCRCG";
    case ZCRCQ:
      return "ZCRCQ";
    default:
      return "ZCRCW";
  }
}

}  // namespace

namespace {

void count_good_block(ZmodemSession& s, size_t count) {
  s.tx_pos += static_cast<uint32_t>(count);
  ++s.good_blocks;
  // Growth needs more than blocks_needed good blocks since the last change. After one
  // take_reposition at 1024 the length is 256 and blocks_needed is 3, so four good blocks make 512
  // and four more make 1024.
  if (s.block_length < s.max_block && s.good_blocks > s.blocks_needed) {
    s.block_length = std::min(s.block_length * 2, s.max_block);
    s.good_blocks = 0;
  }
}

}  // namespace

void send_block(ZmodemSession& s, const uint8_t* buffer, size_t count, uint8_t end) {
  zm_status(s, "%s: Pos=%lu", end_name(end), static_cast<unsigned long>(s.tx_pos));
  zm_send_data(s, buffer, count, end);
  count_good_block(s, count);
}

void encode_block(ZmodemSession& s, const uint8_t* buffer, size_t count, uint8_t end) {
  zm_status(s, "%s: Pos=%lu", end_name(end), static_cast<unsigned long>(s.tx_pos));
  zm_put_data(s.encoder, buffer, count, end);
  count_good_block(s, count);
}

void cut_stream(ZmodemSession& s) {
  s.encoder.out.clear();
  s.line.discard_output();
  const uint8_t none = 0;
  zm_send_data(s, &none, 0, ZCRCE);
}

bool note_ack(ZmodemSession& s, uint32_t position) {
  bool answered = false;
  std::vector<uint32_t>& asked = s.ack_requests;
  // Entries are ascending because they are pushed as tx_pos grows and cleared on a ZRPOS. Every
  // entry up to position is taken as answered, but only an exact match counts as an answer.
  auto done = std::find_if(asked.begin(), asked.end(), [&](uint32_t end) { return end > position; });
  answered = std::find(asked.begin(), done, position) != done;
  asked.erase(asked.begin(), done);
  // acked_pos only moves forward and never past what was sent.
  if (position > s.acked_pos && position <= s.tx_pos) s.acked_pos = position;
  return answered;
}

int judge_reply(ZmodemSession& s, OpenFile& file, int type) {
  switch (type) {
    case ZRPOS:
      if (!seek_to(file, s.rx_pos)) {
        zm_status(s, "File seek error");
        return ZM_ERROR;
      }
      zm_status(s, "New Pos=%lu", static_cast<unsigned long>(s.rx_pos));
      s.tx_pos = s.rx_pos;
      // The receiver has everything before it and answers nothing sent after.
      s.acked_pos = s.rx_pos;
      s.ack_requests.clear();
      return ZRPOS;
    case ZRINIT:
    case ZACK:
    case ZSKIP:
      return type;
    default:
      // Any other header gets a ZNAK, and the caller reads again.
      if (is_failure(type)) return ZM_ERROR;
      zm_status(s, "Unspecified error!");
      zm_send_binary_header(s, ZNAK, 0);
      return kAskAgain;
  }
}

int resynchronise(ZmodemSession& s, OpenFile& file) {
  // A round is counted only for a header that drew a ZNAK; matched ZACKs loop without counting.
  // Outside streaming, input after each header is discarded.
  for (int round = 0; round < kMaxRetries;) {
    int type = zm_get_header(s);
    if (!s.streaming) {
      s.line.discard_input();
    } else if (type == ZACK && note_ack(s, s.rx_pos)) {
      continue;  // the answer to an earlier ZCRCQ; each takes one off the list
    }
    int verdict = judge_reply(s, file, type);
    if (verdict != kAskAgain) return verdict;
    ++round;
  }
  return ZM_ERROR;
}

bool take_reposition(ZmodemSession& s, Progress& progress) {
  ++s.errors;
  zm_status(s, "Error(7)=%d", s.errors);
  s.block_length = std::max(s.block_length / 4, kMinBlock);
  s.blocks_needed = s.blocks_needed * 2 + 1;
  s.good_blocks = 0;
  if (!progress.note_rpos(s) || s.errors > kMaxErrors) {
    zm_status(s, "Too many errors");
    return false;
  }
  return true;
}

int send_end_of_file(ZmodemSession& s, OpenFile& file) {
  zm_status(s, "Sending EOF");
  int reply;
  int acks = 0;
  do {
    zm_send_binary_header(s, ZEOF, s.tx_pos);
    reply = resynchronise(s, file);
  } while (reply == ZACK && ++acks < kMaxRetries);
  if (reply == ZRINIT || reply == ZSKIP || reply == ZRPOS) return reply;
  return ZM_ERROR;
}

bool data_goes_on(ZmodemSession& s, Progress& progress, int reply, PhaseResult& result) {
  // result is set before deciding, so ZSKIP gives kPhaseSkipped and anything else, ZRINIT
  // included, gives kPhaseError.
  result = reply == ZSKIP ? kPhaseSkipped : kPhaseError;
  if (reply == ZACK) {
    progress.stalls = 0;
    return true;
  }
  return reply == ZRPOS && take_reposition(s, progress);
}
