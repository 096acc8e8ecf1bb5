// The ZMODEM sender of wiredrop: uploads files to a receiver that the board
// has already started.
//
// The sender does not know the serial port.  It talks to the line through
// ZmodemLine, which the uploader implements over its serial port (and its
// script layer's keyboard, status line and debug window 0), and which tests
// implement over a pseudo-terminal or a byte buffer.  All time the sender
// measures comes from the line as PC timer ticks (18.2 a second), so a test
// line can run the sender on a clock of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "uploader/zmodem_mode.h"

// Results of the sender's internal steps besides the frame types.
enum : int {
  ZM_DONE = 0,
  ZM_TIMEOUT = -1,
  ZM_ERROR = -40,
  ZM_NO_CARRIER = -41,
};

// What the sender needs of the line.  Byte results follow the serial port
// library: 0-255 a byte, -1 nothing in time, ZM_NO_CARRIER once the carrier is
// gone, any other negative value a port error (which the uploader's own line
// may answer by ending the program, as its line_put and line_get do).
class ZmodemLine {
 public:
  virtual ~ZmodemLine() = default;

  // Sends `count` bytes in order; returns 0 once the line has taken them all
  // (they may still be queued for the wire), else a negative result as above.
  virtual int put(const uint8_t* bytes, size_t count) = 0;

  // The next received byte; waits until the tick count has moved on `ticks`
  // times.  With 0 it takes only what is already there and returns at once.
  virtual int get(int ticks) = 0;

  // True while the carrier is present.
  virtual bool carrier() = 0;

  // Empties the receive queue.
  virtual void discard_input() = 0;

  // Drops output not yet on the wire (used on cancel and to cut a stream
  // short when the receiver reports trouble).
  virtual void discard_output() = 0;

  // Waits until everything put so far has left, at most `ticks` ticks.  The
  // end of a transfer drains, never discards: a lost "OO" stalls receivers.
  virtual void drain(int ticks) = 0;

  // The running tick count, and a wait until it has moved on `ticks` times.
  // The defaults use the platform tick clock.
  virtual uint64_t ticks();
  virtual void wait_ticks(int ticks);

  // A waiting key's code (Ctrl-X is 24), taken from the keyboard; -1 when
  // none is waiting.  Default: no keyboard.
  virtual int key() { return -1; }

  // True when a key is waiting or the break flag is set; the key stays
  // waiting.  Default: never.
  virtual bool user_break() { return false; }

  // The status line (debug window 2) and the trace (debug window 0).
  // Defaults drop the text, as the program does outside debug mode.
  virtual void status(std::string_view text) {}
  virtual void trace(std::string_view text) {}

  // Reads a line of at most `max_length` characters on the status line (the
  // file name prompt).  Default: nothing typed.
  virtual std::string read_line(int max_length) { return {}; }

  // Called the moment the receiver has confirmed a whole file (its ZRINIT
  // answering the ZEOF), before the sender does anything else: the uploader
  // marks the batch delivered here.  Default: nothing.
  virtual void file_confirmed(std::string_view name) {}
};

// Sends every file matching `file_spec` (a DOS name, wildcards allowed) in
// directory order.  `slow_link` is true at 19,200 bit/s and below: in the
// standard mode data then goes without acknowledgements.  `mode` picks the
// way the line is used (zmodem_mode.h).  Returns 1 when every file went over
// completely, else 0.
int zmodem_send(ZmodemLine& line, std::string_view file_spec, bool slow_link,
                ZmodemMode mode = ZmodemMode::standard);

// Sends one file; `last` closes the session afterwards (ZFIN, "OO").  Returns
// 1 when the receiver confirmed the whole file, 0 otherwise (a skipped file
// included).
int zmodem_send_file(ZmodemLine& line, std::string_view path, bool last, bool slow_link,
                     ZmodemMode mode = ZmodemMode::standard);
