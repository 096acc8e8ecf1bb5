#include "door/console_viewers.h"

#include <sys/socket.h>
#include <syslog.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <list>
#include <vector>

#include "door/console_protocol.h"
#include "door/console_render.h"
#include "door/console_socket.h"
#include "platform/tick_clock.h"

namespace {

constexpr size_t kMostConnections = 16;
constexpr size_t kMostBacklog = 64 * 1024;
constexpr size_t kMostKeysWaiting = 256;
// A console sends only keys and short notes.
constexpr size_t kLongestFromConsole = 1024;
constexpr int64_t kMs = 1000000;
constexpr int64_t kGreetWithinNs = 2000 * kMs;
constexpr int64_t kStuckForNs = 60000 * kMs;
constexpr int64_t kFarewellForNs = 200 * kMs;
constexpr int kMostAcceptsPerTurn = 64;

struct Viewer {
  enum class State { greeting, watching, listing } state = State::greeting;
  int fd = -1;
  int id = 0;
  ConsoleMessageReader reader{kLongestFromConsole};
  std::deque<std::string> out;  // whole messages; the first may be partly sent
  size_t out_bytes = 0;
  size_t front_sent = 0;
  bool redraw = false;    // its backlog was dropped: the whole screen is due
  bool in_shell = false;  // the sysop's shell has its terminal
  bool gone = false;
  int64_t since_ns = 0;   // connected, or when its backlog last moved
};

struct Server {
  ClaimedSocket socket;
  const ScreenModel* model = nullptr;
  ViewerInfoSource info = nullptr;
  std::list<Viewer> viewers;
  std::deque<ViewerKey> keys;
  std::vector<int> polled;  // viewer ids in the order of the poll set, after the socket
  int next_id = 1;
};

Server server;

Viewer* viewer_with_id(int id) {
  for (Viewer& v : server.viewers) {
    if (v.id == id && !v.gone) return &v;
  }
  return nullptr;
}

void drop(Viewer& v) {
  if (v.fd >= 0) ::close(v.fd);
  v.fd = -1;
  v.gone = true;
}

void remove_gone() {
  server.viewers.remove_if([](const Viewer& v) { return v.gone; });
}

// Hands the console what its socket takes now.
void send_some(Viewer& v) {
  while (!v.out.empty() && !v.gone) {
    const std::string& front = v.out.front();
    ssize_t n = ::send(v.fd, front.data() + v.front_sent, front.size() - v.front_sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) drop(v);
      return;
    }
    v.front_sent += static_cast<size_t>(n);
    v.out_bytes -= static_cast<size_t>(n);
    v.since_ns = clock_now_ns();
    if (v.front_sent < front.size()) return;
    v.out.pop_front();
    v.front_sent = 0;
  }
}

bool is_screen(const std::string& message) { return message[0] == static_cast<char>(ConsoleMessage::screen); }

// Forgets the screen changes the console has not begun to receive; it gets
// the whole screen instead once it reads again.  Its other messages stay.
void fall_behind(Viewer& v) {
  for (auto it = v.out.begin(); it != v.out.end();) {
    bool started = it == v.out.begin() && v.front_sent > 0;
    if (is_screen(*it) && !started) {
      v.out_bytes -= it->size();
      it = v.out.erase(it);
    } else {
      ++it;
    }
  }
  v.redraw = true;
}

void push(Viewer& v, std::string message) {
  if (v.out.empty()) v.since_ns = clock_now_ns();
  v.out_bytes += message.size();
  v.out.push_back(std::move(message));
}

// Screen bytes, in pieces of the longest message; none once the backlog is
// full.
void queue_screen(Viewer& v, std::string_view bytes) {
  while (!bytes.empty() && !v.redraw) {
    std::string_view piece = bytes.substr(0, kLongestConsoleMessage);
    bytes.remove_prefix(piece.size());
    std::string message = console_message(ConsoleMessage::screen, piece);
    if (v.out_bytes + message.size() > kMostBacklog) {
      fall_behind(v);
      return;
    }
    push(v, std::move(message));
  }
}

// Notes (INFO, SHELL, BYE, REFUSED) are short and always queued.
void queue_note(Viewer& v, ConsoleMessage type, std::string_view body) { push(v, console_message(type, body)); }

void queue_whole_screen(Viewer& v) {
  v.redraw = false;
  queue_screen(v, render_screen(*server.model));
}

void refuse(int fd, std::string_view why) {
  std::string message = console_message(ConsoleMessage::refused, why);
  (void)!::send(fd, message.data(), message.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  ::close(fd);
}

void accept_new() {
  for (int i = 0; i < kMostAcceptsPerTurn; ++i) {
    int fd = ::accept4(server.socket.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    if (!console_socket_peer_allowed(fd)) {
      ::close(fd);  // another user: not even told why
      continue;
    }
    if (server.viewers.size() >= kMostConnections) {
      refuse(fd, "too many consoles on this node already");
      continue;
    }
    Viewer& v = server.viewers.emplace_back();
    v.fd = fd;
    v.id = server.next_id++;
    v.since_ns = clock_now_ns();
  }
}

void greet(Viewer& v, std::string_view body) {
  if (body.size() != 2 || static_cast<uint8_t>(body[0]) != kConsoleProtocolVersion ||
      (body[1] != kHelloWatch && body[1] != kHelloList)) {
    queue_note(v, ConsoleMessage::refused, "this door speaks another version of the console protocol");
    v.state = Viewer::State::listing;  // closed once that is sent
    return;
  }
  queue_note(v, ConsoleMessage::info, server.info ? server.info(*server.model) : std::string());
  if (body[1] == kHelloList) {
    v.state = Viewer::State::listing;
    return;
  }
  v.state = Viewer::State::watching;
  queue_whole_screen(v);
}

void take_keys(const Viewer& v, std::string_view body) {
  for (uint16_t key : console_keys_of(body)) {
    if (server.keys.size() >= kMostKeysWaiting) return;  // typed far ahead: dropped, as a full keyboard buffer did
    server.keys.push_back({key, v.id});
  }
}

// One message from a console; anything out of turn ends the connection.
void handle(Viewer& v, ConsoleMessage type, std::string_view body) {
  if (v.state == Viewer::State::greeting && type == ConsoleMessage::hello) {
    greet(v, body);
  } else if (v.state == Viewer::State::watching && type == ConsoleMessage::keys) {
    // Keys typed after F5 but before the shell began were meant for the
    // shell, not the caller.
    if (!v.in_shell) take_keys(v, body);
  } else if (v.state == Viewer::State::watching && type == ConsoleMessage::shell_done && v.in_shell) {
    v.in_shell = false;
    v.redraw = true;
  } else {
    drop(v);
  }
}

void receive(Viewer& v) {
  char buf[4096];
  for (int round = 0; round < 4 && !v.gone; ++round) {
    ssize_t n = ::recv(v.fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
      drop(v);  // the console went away
      return;
    }
    v.reader.feed(buf, static_cast<size_t>(n));
    ConsoleMessage type;
    std::string body;
    while (!v.gone && v.reader.next(type, body)) handle(v, type, body);
    if (v.reader.broken()) drop(v);
  }
}

// The console's turn when its socket is ready: what it sent, what it takes,
// and the whole screen when one is due.
void serve(Viewer& v, short revents) {
  if (revents & POLLIN) receive(v);
  if (!v.gone && (revents & (POLLHUP | POLLERR)) && !(revents & POLLIN)) drop(v);
  if (v.gone) return;
  send_some(v);
  if (v.redraw && v.out.empty() && !v.in_shell && v.state == Viewer::State::watching) {
    queue_whole_screen(v);
    send_some(v);
  }
}

// Milliseconds from now until `deadline_ns` (at least 1 while it is ahead).
int ms_until(int64_t deadline_ns, int64_t now) {
  int64_t left = deadline_ns - now;
  if (left <= 0) return 0;
  return static_cast<int>(std::min<int64_t>((left + kMs - 1) / kMs, 1 << 30));
}

}  // namespace

bool viewers_open(std::string_view node, const ScreenModel& model, ViewerInfoSource info) {
  std::string name = console_socket_name(node);
  SocketClaim claim = console_socket_claim(name, server.socket);
  if (claim == SocketClaim::in_use) {
    syslog(LOG_WARNING, "node %s: %s is served by another door still running; this call has no sysop console",
           std::string(node).c_str(), name.c_str());
    return false;
  }
  if (claim == SocketClaim::failed) {
    syslog(LOG_WARNING, "node %s: cannot serve the sysop console on %s: %s; this call has no sysop console",
           std::string(node).c_str(), name.c_str(), std::strerror(errno));
    return false;
  }
  server.model = &model;
  server.info = info;
  return true;
}

bool viewers_serving() { return server.socket.fd >= 0; }

bool viewers_watching() {
  for (const Viewer& v : server.viewers) {
    if (!v.gone && v.state == Viewer::State::watching) return true;
  }
  return false;
}

void viewers_broadcast(std::string_view terminal_bytes) {
  for (Viewer& v : server.viewers) {
    if (v.gone || v.state != Viewer::State::watching || v.in_shell || v.redraw) continue;
    queue_screen(v, terminal_bytes);
    send_some(v);
  }
  remove_gone();
}

bool viewers_next_key(ViewerKey& key) {
  if (server.keys.empty()) return false;
  key = server.keys.front();
  server.keys.pop_front();
  return true;
}

size_t viewers_poll_fds(pollfd* fds, size_t room) {
  server.polled.clear();
  if (!viewers_serving() || room == 0) return 0;
  size_t n = 0;
  fds[n++] = {server.socket.fd, POLLIN, 0};
  for (const Viewer& v : server.viewers) {
    if (n == room) break;
    if (v.gone) continue;
    short events = POLLIN;
    if (!v.out.empty() || (v.redraw && !v.in_shell)) events |= POLLOUT;
    fds[n++] = {v.fd, events, 0};
    server.polled.push_back(v.id);
  }
  return n;
}

void viewers_polled(const pollfd* fds, size_t n) {
  if (!viewers_serving() || n == 0) return;
  for (size_t i = 1; i < n && i - 1 < server.polled.size(); ++i) {
    if (!fds[i].revents) continue;
    if (Viewer* v = viewer_with_id(server.polled[i - 1])) serve(*v, fds[i].revents);
  }
  if (fds[0].revents & POLLIN) accept_new();
  remove_gone();
}

int viewers_turn() {
  if (!viewers_serving()) return -1;
  const int64_t now = clock_now_ns();
  int due = -1;
  auto sooner = [&due](int ms) { due = due < 0 ? ms : std::min(due, ms); };
  for (Viewer& v : server.viewers) {
    if (v.gone) continue;
    if (v.state == Viewer::State::greeting) {
      if (now - v.since_ns >= kGreetWithinNs) drop(v);
      else sooner(ms_until(v.since_ns + kGreetWithinNs, now));
    } else if (v.state == Viewer::State::listing && v.out.empty()) {
      drop(v);  // told what it asked for
    } else if ((!v.out.empty() || v.redraw) && !v.in_shell) {
      if (now - v.since_ns >= kStuckForNs) drop(v);
      else sooner(ms_until(v.since_ns + kStuckForNs, now));
    }
  }
  remove_gone();
  return due;
}

bool viewers_start_shell(int viewer) {
  Viewer* v = viewer_with_id(viewer);
  if (v == nullptr || v->state != Viewer::State::watching) return false;
  queue_note(*v, ConsoleMessage::shell, "");
  send_some(*v);
  if (v->gone) return false;
  v->in_shell = true;
  return true;
}

bool viewers_in_shell(int viewer) {
  Viewer* v = viewer_with_id(viewer);
  return v != nullptr && v->in_shell;
}

void viewers_close(std::string_view farewell) {
  if (!viewers_serving()) return;
  for (Viewer& v : server.viewers) {
    if (v.gone || v.state != Viewer::State::watching) continue;
    if (v.redraw && !v.in_shell) queue_whole_screen(v);  // the last screen for one that fell behind
    queue_note(v, ConsoleMessage::bye, farewell);
  }
  // A moment for the last screen and the farewell to go out; a console that
  // does not take them is not waited for.
  const int64_t until = clock_now_ns() + kFarewellForNs;
  for (;;) {
    std::vector<pollfd> fds;
    for (Viewer& v : server.viewers) {
      send_some(v);
      if (!v.gone && !v.out.empty()) fds.push_back({v.fd, POLLOUT, 0});
    }
    int left = ms_until(until, clock_now_ns());
    if (fds.empty() || left == 0) break;
    ::poll(fds.data(), fds.size(), left);
  }
  for (Viewer& v : server.viewers) drop(v);
  remove_gone();
  server.keys.clear();
  console_socket_release(server.socket);
  server.model = nullptr;
}
