// The steps that the sender's two data phases share: reading and sending a
// block, waiting for the receiver to say where it stands, taking a
// repositioning, and the end of file.
#pragma once

#include <sys/types.h>

#include <cstdint>

#include "uploader/zmodem_session.h"

// The file buffer holds the longest subpacket the streaming mode sends.
constexpr int kLargestBlock = 8192;
constexpr int kStandardBlock = 1024;
constexpr int kMinBlock = 32;

// Bounds on a receiver that keeps answering without making progress: headers
// it should not send, refusals of the same position, repeated ZACKs.
constexpr int kMaxRetries = 10;
constexpr int kMaxErrors = 100;

enum PhaseResult { kPhaseDone, kPhaseSkipped, kPhaseError };

struct OpenFile {
  int fd = -1;
  uint32_t size = 0;
  ~OpenFile();
};

// Tracks whether repeated ZRPOS requests still get anywhere.
struct Progress {
  uint32_t furthest = 0;
  int stalls = 0;
  // False when the receiver has asked for the same ground too often.
  bool note_rpos(const ZmodemSession& s);
};

// True when Ctrl-X waits at the keyboard; other keys are dropped.
bool ctrl_x_pressed(ZmodemSession& s);

// A seek the receiver asks for; a position past the end of the file fails.
bool seek_to(OpenFile& file, uint32_t position);

// Fills `buffer` from the file; fewer bytes only at the end of the file.
ssize_t read_block(int fd, uint8_t* buffer, size_t count);

// ZABORT, ZFIN, ZCAN, no carrier or time-out: the transfer cannot go on.
bool is_failure(int type);

// Starts a data phase: full-length blocks, nothing to grow back from.
void start_data_phase(ZmodemSession& s);

// The next block from the file into `buffer`: its length, or -1 after Ctrl-X
// or a read error (the transfer is then cancelled on the line).
ssize_t next_block(ZmodemSession& s, OpenFile& file, uint8_t* buffer);

// Sends `count` bytes as a subpacket ending with `end`, advances the transmit
// position and lets the block length grow back after enough good blocks.
void send_block(ZmodemSession& s, const uint8_t* buffer, size_t count, uint8_t end);

// The same without putting the subpacket on the line: it stays in the
// encoder for the caller to put.
void encode_block(ZmodemSession& s, const uint8_t* buffer, size_t count, uint8_t end);

// Stops a stream the receiver interrupted: what is still queued is dropped
// and an empty ZCRCE ends the frame.
void cut_stream(ZmodemSession& s);

// What a header from the receiver means while data is going: ZRPOS (the file
// already repositioned), ZRINIT, ZACK, ZSKIP, ZM_ERROR, or kAskAgain after a
// header that calls for a ZNAK (sent).
constexpr int kAskAgain = -100;
int judge_reply(ZmodemSession& s, OpenFile& file, int type);

// Waits for the receiver to tell where it stands.  Gives ZRPOS, ZRINIT, ZACK,
// ZSKIP, or ZM_ERROR.  While streaming, acknowledgements of earlier
// subpackets are taken in on the way, and what follows a header is kept.
int resynchronise(ZmodemSession& s, OpenFile& file);

// A ZRPOS taken: error count, shorter blocks, more good blocks needed to
// grow.  False when the receiver keeps asking without progress.
bool take_reposition(ZmodemSession& s, Progress& progress);

// A receiver's answer in the middle of the data: true when the data go on
// (an acknowledgement, or a repositioning taken); otherwise `result` says how
// the file ends.  Only a ZRINIT that answers the ZEOF confirms the file; one
// before it means the receiver has started over without the rest.
bool data_goes_on(ZmodemSession& s, Progress& progress, int reply, PhaseResult& result);

// Sends ZEOF until the receiver answers it.  Gives ZRINIT (done), ZSKIP,
// ZRPOS (the file repositioned), or ZM_ERROR.
int send_end_of_file(ZmodemSession& s, OpenFile& file);

// Streaming: an acknowledgement up to `position` arrived.  True when it
// answers a subpacket that asked for one.
bool note_ack(ZmodemSession& s, uint32_t position);

// The two ways of sending a file's data from the transmit position.
PhaseResult standard_data_phase(ZmodemSession& s, OpenFile& file, uint8_t* buffer);
PhaseResult streaming_data_phase(ZmodemSession& s, OpenFile& file, uint8_t* buffer);
