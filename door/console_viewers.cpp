/*
 * Serves console programs on the node's socket during a call. viewers_open claims the socket. The
 * call's poll loop then uses viewers_poll_fds to build the set, viewers_polled to serve ready
 * consoles and accept new ones, and viewers_turn for timeouts and its next deadline. A console
 * must send HELLO within two seconds. A lister gets INFO and is closed once that is sent; a
 * watcher gets INFO, the whole screen and each later broadcast. Watchers' keys queue with the
 * console's id for viewers_next_key. viewers_close sends BYE, waits briefly and releases the
 * socket.
 */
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

#include "door/console_backlog.h"
#include "door/console_protocol.h"
#include "door/console_render.h"
#include "door/console_socket.h"
#include "platform/tick_clock.h"

namespace {

constexpr size_t kMostConnections = 16;
constexpr size_t kMostKeysWaiting = 256;
// A console sends only keys and short notes.
constexpr size_t kLongestFromConsole = 1024;
constexpr int64_t kMs = 1000000;
// Greeting must arrive within 2 s; a backlog that has not moved for 60 s drops the console; the
// farewell waits at most 200 ms.
constexpr int64_t kGreetWithinNs = 2000 * kMs;
constexpr int64_t kStuckForNs = 60000 * kMs;
constexpr int64_t kFarewellForNs = 200 * kMs;
// A cap per turn, so a flood of connections cannot hold up the call.
constexpr int kMostAcceptsPerTurn = 64;

struct Viewer {
  enum class State { greeting, watching, listing } state = State::greeting;
  int fd = -1;
  int id = 0;
  ConsoleMessageReader reader{kLongestFromConsole};
  ConsoleBacklog out;
  bool in_shell = false;  // the sysop's shell has its terminal
  // Set when the descriptor is closed. The entry stays until remove_gone runs after a loop, so
  // loops over the list are not disturbed by drops.
  bool gone = false;
  int64_t connected_ns = 0;
};

struct Server {
  ClaimedSocket socket;
  const ScreenModel* model = nullptr;
  ViewerInfoSource info = nullptr;
  std::list<Viewer> viewers;
  std::deque<ViewerKey> keys;
  // Maps fds[i] back to polled[i-1] by id, so a viewer dropped or added between the two calls is
  // never served with another's events.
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
  // A false result from the backlog's send ends the connection.
  if (!v.gone && !v.out.send_some(v.fd)) drop(v);
}

void queue_whole_screen(Viewer& v) { v.out.add_whole_screen(render_screen(*server.model)); }

void refuse(int fd, std::string_view why) {
  std::string message = console_message(ConsoleMessage::refused, why);
  (void)!::send(fd, message.data(), message.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  ::close(fd);
}

void accept_new() {
  for (int i = 0; i < kMostAcceptsPerTurn; ++i) {
    int fd = ::accept4(server.socket.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    // No more pending connections, or an error; either way this turn accepts no more.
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
    v.connected_ns = clock_now_ns();
  }
}

void greet(Viewer& v, std::string_view body) {
  // The body must be exactly the version byte, then 'W' or 'L', e.g. {1, 'W'}.
  if (body.size() != 2 || static_cast<uint8_t>(body[0]) != kConsoleProtocolVersion ||
      (body[1] != kHelloWatch && body[1] != kHelloList)) {
    v.out.add_note(ConsoleMessage::refused, "this door speaks another version of the console protocol");
    // Listing state reuses the close-once-sent path in viewers_turn.
    v.state = Viewer::State::listing;  // closed once that is sent
    return;
  }
  // INFO reflects the screen at greeting time; the body is empty when there is no info source.
  v.out.add_note(ConsoleMessage::info, server.info ? server.info(*server.model) : std::string());
  if (body[1] == kHelloList) {
    v.state = Viewer::State::listing;
    return;
  }
  v.state = Viewer::State::watching;
  queue_whole_screen(v);
}

void take_keys(const Viewer& v, std::string_view body) {
  for (uint16_t key : console_keys_of(body)) {
    // Once 256 keys wait, the rest of this message is dropped.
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
    // The console's terminal was the shell's meanwhile, so it is redrawn whole.
    v.in_shell = false;
    queue_whole_screen(v);
  } else {
    drop(v);
  }
}

void receive(Viewer& v) {
  char buf[4096];
  // At most four reads per turn, so one busy console cannot hold the loop; the rest is read at the
  // next poll.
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
  // With POLLIN also set, receive already read, and a hang-up shows there as a zero read, so final
  // messages are still handled.
  if (!v.gone && (revents & (POLLHUP | POLLERR)) && !(revents & POLLIN)) drop(v);
  if (v.gone) return;
  send_some(v);
  // A whole screen is queued only when the queue has emptied, and never while the shell has the
  // terminal.
  if (v.out.owes_screen() && v.out.empty() && !v.in_shell && v.state == Viewer::State::watching) {
    queue_whole_screen(v);
    send_some(v);
  }
}

// Milliseconds from now until `deadline_ns` (at least 1 while it is ahead).
int ms_until(int64_t deadline_ns, int64_t now) {
  int64_t left = deadline_ns - now;
  if (left <= 0) return 0;
  // Rounds up, so 1 ns left gives 1 ms and poll never spins at 0 while time remains; capped at
  // 2^30 to fit an int.
  return static_cast<int>(std::min<int64_t>((left + kMs - 1) / kMs, 1 << 30));
}

}  // namespace

bool viewers_open(std::string_view node, const ScreenModel& model, ViewerInfoSource info) {
  std::string name = console_socket_name(node);
  SocketClaim claim = console_socket_claim(name, server.socket);
  // The call goes on without a console either way; only the log tells the two cases apart.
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
  // Kept by pointer, so the model must outlive the server until viewers_close.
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
    if (v.gone || v.state != Viewer::State::watching || v.in_shell) continue;
    v.out.add_screen(terminal_bytes);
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
  // The listening socket is always slot 0; viewers beyond `room` are not polled this turn.
  fds[n++] = {server.socket.fd, POLLIN, 0};
  for (const Viewer& v : server.viewers) {
    if (n == room) break;
    if (v.gone) continue;
    short events = POLLIN;
    // POLLOUT only when there is something to send, or poll would return at once on every turn.
    if (!v.out.empty() || (v.out.owes_screen() && !v.in_shell)) events |= POLLOUT;
    fds[n++] = {v.fd, events, 0};
    server.polled.push_back(v.id);
  }
  return n;
}

void viewers_polled(const pollfd* fds, size_t n) {
  if (!viewers_serving() || n == 0) return;
  // The bound on polled guards an `n` larger than the set built.
  for (size_t i = 1; i < n && i - 1 < server.polled.size(); ++i) {
    if (!fds[i].revents) continue;
    if (Viewer* v = viewer_with_id(server.polled[i - 1])) serve(*v, fds[i].revents);
  }
  // Accepting after serving keeps new viewers, which have no slot in fds, out of this round.
  if (fds[0].revents & POLLIN) accept_new();
  remove_gone();
}

int viewers_turn() {
  if (!viewers_serving()) return -1;
  const int64_t now = clock_now_ns();
  int due = -1;
  // -1 means no deadline yet; otherwise the soonest one wins.
  auto sooner = [&due](int ms) { due = due < 0 ? ms : std::min(due, ms); };
  for (Viewer& v : server.viewers) {
    if (v.gone) continue;
    if (v.state == Viewer::State::greeting) {
      if (now - v.connected_ns >= kGreetWithinNs) drop(v);
      else sooner(ms_until(v.connected_ns + kGreetWithinNs, now));
    } else if (v.state == Viewer::State::listing && v.out.empty()) {
      drop(v);  // told what it asked for
    } else if ((!v.out.empty() || v.out.owes_screen()) && !v.in_shell) {
      // Its socket took nothing for a long time.
      if (now - v.out.last_moved_ns() >= kStuckForNs) drop(v);
      else sooner(ms_until(v.out.last_moved_ns() + kStuckForNs, now));
    }
  }
  remove_gone();
  return due;
}

bool viewers_start_shell(int viewer) {
  Viewer* v = viewer_with_id(viewer);
  if (v == nullptr || v->state != Viewer::State::watching) return false;
  // The SHELL note goes out first, and in_shell is set only if the console survived the send;
  // false tells the caller to run no shell.
  v->out.add_note(ConsoleMessage::shell, "");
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
    if (v.out.owes_screen() && !v.in_shell) queue_whole_screen(v);  // the last screen for one that fell behind
    v.out.add_note(ConsoleMessage::bye, farewell);
  }
  // A moment for the last screen and the farewell to go out; a console that
  // does not take them is not waited for.
  const int64_t until = clock_now_ns() + kFarewellForNs;
  // Repeats until every queue is empty or 200 ms have passed; poll wakes on writability.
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
  // Every console, greeting and listing ones too, is closed.
  for (Viewer& v : server.viewers) drop(v);
  remove_gone();
  // No keys or model pointer outlive the call, so a later viewers_open starts clean.
  server.keys.clear();
  console_socket_release(server.socket);
  server.model = nullptr;
}
