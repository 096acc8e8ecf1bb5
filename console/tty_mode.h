// The sysop's terminal while qmart-console is attached: raw (every key,
// Ctrl-C and Ctrl-Z included, goes to the door as typed; nothing is echoed
// or translated), given back as it was for the shell and at the end - also
// when a signal ends the program.
#pragma once

#include <termios.h>

class RawTerminal {
 public:
  // Takes terminal `fd` into raw mode.
  explicit RawTerminal(int fd);
  ~RawTerminal();
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

  bool ok() const { return ok_; }
  // Back to the terminal's own settings, and raw again.
  void suspend();
  void resume();
  // Rows of the terminal (0 when it does not say).
  int rows() const;

 private:
  int fd_;
  bool ok_ = false;
  termios saved_{};
  termios raw_{};
};

// SIGTERM, SIGHUP and SIGINT end the program in order: they set a flag that
// the attached session checks (and interrupt its wait).
void watch_ending_signals();
bool ending_signal_arrived();
