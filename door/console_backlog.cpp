/*
 * Queues console messages and sends them without blocking, forgetting screen messages not yet
 * begun when the byte bound would be passed. push keeps the byte total and the time of movement.
 * add_screen cuts bytes into messages and turns to fall_behind when the bound is reached.
 * send_some drains from the front, keeping front_sent_ across calls so a partly sent message goes
 * on where it stopped.
 */
#include "door/console_backlog.h"

#include <sys/socket.h>

#include <cerrno>

#include "platform/tick_clock.h"

namespace {

// A message's type is its first byte.
bool is_screen(const std::string& message) { return message[0] == static_cast<char>(ConsoleMessage::screen); }

}  // namespace

void ConsoleBacklog::push(std::string message) {
  if (messages_.empty()) moved_ns_ = clock_now_ns();
  bytes_ += message.size();
  messages_.push_back(std::move(message));
}

// Forgets the screen changes the console has not begun to receive.
void ConsoleBacklog::fall_behind() {
  for (auto it = messages_.begin(); it != messages_.end();) {
    // A front message already partly sent stays, so the console never gets a message cut short.
    bool begun = it == messages_.begin() && front_sent_ > 0;
    if (is_screen(*it) && !begun) {
      bytes_ -= it->size();
      it = messages_.erase(it);
    } else {
      ++it;
    }
  }
  owes_screen_ = true;
}

void ConsoleBacklog::add_screen(std::string_view bytes) {
  // While the screen is owed every screen byte is dropped; only add_whole_screen clears that.
  while (!bytes.empty() && !owes_screen_) {
    std::string_view piece = bytes.substr(0, kLongestConsoleMessage);
    bytes.remove_prefix(piece.size());
    std::string message = console_message(ConsoleMessage::screen, piece);
    // Pieces queued before this one stay; the rest of `bytes` is dropped.
    if (bytes_ + message.size() > most_) {
      fall_behind();
      return;
    }
    push(std::move(message));
  }
}

void ConsoleBacklog::add_whole_screen(std::string_view bytes) {
  owes_screen_ = false;
  add_screen(bytes);
}

void ConsoleBacklog::add_note(ConsoleMessage type, std::string_view body) { push(console_message(type, body)); }

bool ConsoleBacklog::send_some(int fd) {
  while (!messages_.empty()) {
    const std::string& front = messages_.front();
    // MSG_NOSIGNAL keeps a closed console from raising SIGPIPE, and MSG_DONTWAIT turns a full
    // socket into EAGAIN, which counts as alive.
    ssize_t n = ::send(fd, front.data() + front_sent_, front.size() - front_sent_, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    front_sent_ += static_cast<size_t>(n);
    bytes_ -= static_cast<size_t>(n);
    moved_ns_ = clock_now_ns();
    // A partial send means the socket is full for now.
    if (front_sent_ < front.size()) return true;
    messages_.pop_front();
    front_sent_ = 0;
  }
  return true;
}
