/*
 * Connects a Unix stream socket to a node's console socket, whose name comes from
 * console_socket_name, and keeps it only when the peer runs as this user or as root, or when this
 * process is root. link_to_node fills the DoorLink that the other calls share. link_send writes
 * one framed message and waits with poll whenever the non-blocking socket is full.
 * link_next_message polls for input, has link_receive feed each read into the link's
 * ConsoleMessageReader, and hands out whole messages until a deadline passes.
 */
#include "console/door_link.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "door/console_socket.h"
#include "platform/tick_clock.h"

namespace {

// Maps the errno of socket or connect to a Reach: ENOENT means no socket file, ECONNREFUSED a
// socket with no listener, and EAGAIN a full backlog on the non-blocking connect; any other error
// is failed.
Reach reach_of(int error) {
  switch (error) {
    case ENOENT: return Reach::no_call;
    case ECONNREFUSED: return Reach::stale;
    case EAGAIN: return Reach::busy;
    case EACCES: case EPERM: return Reach::denied;
    default: return Reach::failed;
  }
}

// A door of this user or root; root's console trusts every door.
bool trusted_door(int fd, std::string& detail) {
  uid_t uid;
  if (!console_socket_peer_uid(fd, uid)) {
    detail = "cannot tell who serves it";
    return false;
  }
  // A console of uid 1000 accepts doors of uid 1000 or 0 but refuses uid 1001; a console running
  // as root accepts all of them.
  if (uid == ::geteuid() || uid == 0 || ::geteuid() == 0) return true;
  detail = "it is served by another user (uid " + std::to_string(uid) + "), not by a door of this user";
  return false;
}

}  // namespace

DoorLink::~DoorLink() {
  if (fd >= 0) ::close(fd);
}

Reach link_to_node(const std::string& node, DoorLink& link, std::string& detail) {
  link.node = node;
  std::string name = console_socket_name(node);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The name is cut so that at least one zero byte, from the zeroed address, ends sun_path.
  std::memcpy(address.sun_path, name.data(), std::min(name.size(), sizeof address.sun_path - 1));
  link.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  // When connect fails, link.fd may already hold a socket; the destructor closes it.
  if (link.fd < 0 || ::connect(link.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    int error = errno;
    detail = name + ": " + std::strerror(error);
    return reach_of(error);
  }
  if (!trusted_door(link.fd, detail)) {
    detail = name + ": " + detail;
    return Reach::denied;
  }
  return Reach::ok;
}

bool link_send(DoorLink& link, ConsoleMessage type, std::string_view body) {
  std::string message = console_message(type, body);
  size_t done = 0;
  while (done < message.size()) {
    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; the send fails with an error instead.
    ssize_t n = ::send(link.fd, message.data() + done, message.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // A full socket buffer: poll waits without a time limit until the socket is writable, then the
    // send goes on from `done`.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{link.fd, POLLOUT, 0};
      ::poll(&p, 1, -1);
      continue;
    }
    // A zero return or any other error fails the send, and part of the message may already have
    // gone out.
    return false;
  }
  return true;
}

bool link_receive(DoorLink& link) {
  char buf[16384];
  for (;;) {
    // Reads once, at most 16384 bytes; true for data or nothing pending (EAGAIN), false for end of
    // stream, an error or a reader that broke.
    ssize_t n = ::recv(link.fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) {
      link.reader.feed(buf, static_cast<size_t>(n));
      return !link.reader.broken();
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

bool link_next_message(DoorLink& link, int ms, ConsoleMessage& type, std::string& body) {
  // For example, ms = 2000 puts the deadline 2,000,000,000 ns from now.
  const int64_t end = clock_now_ns() + static_cast<int64_t>(ms) * 1000000;
  for (;;) {
    if (link.reader.next(type, body)) return true;
    if (link.reader.broken()) return false;
    // Whole milliseconds left, rounded down, so under 1 ms left counts as a time-out.
    int64_t left = (end - clock_now_ns()) / 1000000;
    if (left <= 0) return false;
    pollfd p{link.fd, POLLIN, 0};
    // An interrupted poll loops round, and the time left is worked out again.
    if (::poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) return false;
    if ((p.revents & (POLLIN | POLLHUP | POLLERR)) && !link_receive(link)) {
      // After a close or break, the last read may still have completed one message.
      return link.reader.next(type, body);
    }
  }
}

// A C1 control takes two bytes in UTF-8 (C2 followed by 80 to 9F) and becomes a single blank;
// "a\x1b[" becomes "a [".
std::string printable(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      out += ' ';
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      out += ' ';  // a C1 control in UTF-8
      ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}
