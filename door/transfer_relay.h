// A program run for a caller on a telnet line (a download's transfer
// program, the sysop's shell).  It must never get the connection itself: its
// bytes (a ZMODEM stream holds 0xFF bytes) are escaped on the way out and the
// caller's decoded on the way in.  It gets the slave of a pseudo-terminal in
// raw mode instead, and while it runs the door copies between the
// pseudo-terminal's master and the caller's line with line_read and
// line_write, which speak the telnet.
//
// A pseudo-terminal rather than a pipe pair, because the programs expect a
// terminal: lrzsz's sz and sb set it raw themselves, take their block length
// from its speed and time out with it; a shell for the caller needs one to be
// usable at all.  It starts raw, so nothing the caller sends before the
// program sets it up is echoed or changed.
//
// While the program runs the connection sends at once (no Nagle) and may
// queue as much as its owner allows; both settings are put back afterwards.
// Neither side may run ahead of the other: a side whose bytes wait for the
// other is not read until they have gone, so the program is held by the
// caller's connection and never the other way round with bytes piling up.
// The caller's bytes are decoded as data while the program runs (see
// TelnetCodec::set_transfer) and as keys again afterwards.
#pragma once

#include <poll.h>

#include <memory>
#include <string>

#include "door/line.h"

class TransferRelay {
 public:
  // Descriptors want() asks poll() about at most.
  static constexpr int kPollFds = 3;

  // A relay for `line` (a telnet line, which outlives the relay); null when
  // no pseudo-terminal can be had.
  static std::unique_ptr<TransferRelay> open(Line& line);
  ~TransferRelay();
  TransferRelay(const TransferRelay&) = delete;
  TransferRelay& operator=(const TransferRelay&) = delete;

  // The program's standard input and output.
  int program_fd() const { return slave_fd_; }
  // The program holds its own copy now: the door's goes, so that the master
  // reports the program's end once its last byte has been read.
  void program_started();

  // Fills kPollFds entries of fds with what to wait for (unused ones have fd
  // -1).
  void want(pollfd* fds) const;
  // Moves what can move now, both ways; fds as want() filled them, with
  // poll()'s answer.  The caller closing the connection hangs the line up.
  void serve(const pollfd* fds);
  // After the program: its last bytes go to the caller (a few seconds at
  // most, nothing once the caller is gone), the pseudo-terminal is closed and
  // the caller's bytes are keys again.
  void finish();

 private:
  TransferRelay(Line& line, int master_fd, int slave_fd);
  bool read_program();  // true when bytes came
  void write_caller();
  void read_caller();
  void write_program();
  bool caller_output_waiting() const;
  void give_line_back();
  void notice_hang_up(const pollfd& line_fd);

  Line& line_;
  int master_fd_ = -1;
  int slave_fd_ = -1;
  bool program_gone_ = false;  // the master reported the slave closed
  std::string to_caller_;      // the program's bytes not yet taken by the line
  size_t to_caller_at_ = 0;
  std::string to_program_;     // the caller's decoded bytes not yet taken by the program
  size_t to_program_at_ = 0;
  int saved_nodelay_ = -1;     // the socket's TCP_NODELAY to put back (-1: untouched)
  bool line_back_ = false;
};
