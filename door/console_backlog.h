// What a door still has to send one console: whole messages in order (the
// first perhaps partly sent), bounded in size so that a console that does
// not read costs the door nothing but this memory.  Screen changes are what
// give way: once they would pass the bound, those not yet begun are
// forgotten and the console is owed the whole screen instead.  The short
// notes (INFO, SHELL, BYE, REFUSED) always stay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "door/console_protocol.h"

inline constexpr size_t kMostConsoleBacklog = 64 * 1024;

class ConsoleBacklog {
 public:
  explicit ConsoleBacklog(size_t most = kMostConsoleBacklog) : most_(most) {}

  // Screen bytes, in messages of at most the longest length.  Nothing is
  // queued while the whole screen is owed; bytes that would pass the bound
  // make it owed.
  void add_screen(std::string_view bytes);
  // The whole screen, which pays what is owed.
  void add_whole_screen(std::string_view bytes);
  void add_note(ConsoleMessage type, std::string_view body);

  // Sends what socket `fd` takes now, without waiting; false when the
  // socket has failed (the console is gone).
  bool send_some(int fd);

  bool empty() const { return messages_.empty(); }
  size_t bytes() const { return bytes_; }
  // Screen changes were forgotten: the whole screen is due.
  bool owes_screen() const { return owes_screen_; }
  // When bytes last went out, or were queued into an empty backlog (the
  // clock of platform/tick_clock.h).
  int64_t last_moved_ns() const { return moved_ns_; }

 private:
  void push(std::string message);
  void fall_behind();

  std::deque<std::string> messages_;
  size_t bytes_ = 0;
  size_t front_sent_ = 0;
  size_t most_;
  bool owes_screen_ = false;
  int64_t moved_ns_ = 0;
};
