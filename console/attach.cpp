/*
 * Runs one attached console session over the link to a node's door. attach_to_node checks that
 * both ends are terminals, connects and sends the hello, then puts the keyboard in raw mode for
 * run, a poll loop on the keyboard and the door's socket. handle draws or acts on the door's
 * messages, while typed bytes pass through the key decoder and go out in batches from send_keys.
 * All steps share one Attached record, and its ending field stops the loop and picks the closing
 * message and exit status.
 */
#include "console/attach.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "console/door_link.h"
#include "console/tty_mode.h"
#include "door/local_keys.h"
#include "platform/sysop_shell.h"
#include "platform/tick_clock.h"

namespace {

constexpr int kKeyboard = 0;
constexpr int kScreen = 1;
constexpr int kEscapeWaitMs = 40;
constexpr int kDoorRows = 25;

enum class Ending { none, detached, call_ended, refused, lost, terminal_gone, signal };

struct Attached {
  DoorLink link;
  RawTerminal* terminal = nullptr;
  LocalKeyDecoder keys;
  int64_t keys_since_ns = 0;  // when the bytes waiting in the decoder came
  bool shell_asked = false;   // F5 went to the door; its shell has not run yet
  ConsoleInfo info;
  // Stays none while the session runs; the loop stops as soon as it changes.
  Ending ending = Ending::none;
  std::string why;
};

void write_out(std::string_view bytes) {
  // Writes until every byte is out, retrying on interrupts and waiting for the screen to take more
  // when it would block; any other failure drops the rest.
  while (!bytes.empty()) {
    ssize_t n = ::write(kScreen, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{kScreen, POLLOUT, 0};
      ::poll(&p, 1, -1);
    } else {
      return;
    }
  }
}

// Below the door's 25 rows, when the terminal has room: which node this is
// and how to leave.
void draw_hint(const Attached& a) {
  if (a.terminal->rows() <= kDoorRows) return;
  std::string text = " qmart-console: node " + a.link.node;
  if (!a.info.caller.empty()) text += ", " + printable(a.info.caller);
  text += "  -  Ctrl-] detaches ";
  // Saves the cursor, writes the text in reverse video on row 26, clears to the end of the line
  // and restores the cursor, so the door's own drawing is left where it was.
  write_out("\x1b" "7\x1b[26;1H\x1b[0;7m" + text + "\x1b[0m\x1b[K\x1b" "8");
}

void lost(Attached& a) {
  // Keeps an earlier reason, such as a bye already read, from being replaced by the lost
  // connection.
  if (a.ending == Ending::none) a.ending = Ending::lost;
}

// The keys typed so far: the detach key ends the session, the others go to
// the door in one message.
void send_keys(Attached& a) {
  std::vector<uint16_t> batch;
  while (uint16_t key = a.keys.next_key()) {
    // Keys decoded after the detach key are not sent; those before it still go in the batch.
    if (key == kDetachKey) {
      a.ending = Ending::detached;
      break;
    }
    if (key == KEY_F5) a.shell_asked = true;
    batch.push_back(key);
  }
  if (!batch.empty() && !link_send(a.link, ConsoleMessage::keys, console_keys_body(batch))) lost(a);
}

void read_keyboard(Attached& a) {
  char buf[1024];
  ssize_t n = ::read(kKeyboard, buf, sizeof buf);
  // Interrupted or would-block reads are ignored; end of input or any other error means the
  // terminal is gone.
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    a.ending = Ending::terminal_gone;
    return;
  }
  a.keys.feed(buf, static_cast<size_t>(n));
  // Stamped so escape_wait_ms can tell how long undecoded bytes have waited.
  a.keys_since_ns = clock_now_ns();
  send_keys(a);
}

// The door asks for the shell after this console's F5; a request this
// console did not make is answered at once without one.
void run_shell(Attached& a) {
  // The raw terminal is suspended around the shell and resumed after it.
  if (a.shell_asked) {
    a.shell_asked = false;
    write_out("\x1b[0m\r\n");
    a.terminal->suspend();
    run_sysop_shell(kKeyboard);
    a.terminal->resume();
  }
  // shell_done is sent whether or not a shell ran, so the door always gets its answer.
  if (!link_send(a.link, ConsoleMessage::shell_done, "")) lost(a);
}

void handle(Attached& a, ConsoleMessage type, const std::string& body) {
  switch (type) {
    case ConsoleMessage::info: a.info = console_info_of(body); break;
    case ConsoleMessage::screen:
      write_out(body);
      // A clear-screen sequence in the door's output wipes the hint, so it is drawn again.
      if (body.find("\x1b[2J") != std::string::npos) draw_hint(a);
      break;
    case ConsoleMessage::shell: run_shell(a); break;
    case ConsoleMessage::bye:
      a.ending = Ending::call_ended;
      a.why = printable(body);
      break;
    case ConsoleMessage::refused:
      a.ending = Ending::refused;
      a.why = printable(body);
      break;
    default: break;  // what a console sends, never a door
  }
}

void read_door(Attached& a) {
  bool open = link_receive(a.link);
  ConsoleMessage type;
  std::string body;
  while (a.ending == Ending::none && a.link.reader.next(type, body)) handle(a, type, body);
  if (!open) lost(a);
}

int escape_wait_ms(const Attached& a) {
  // -1 makes poll wait without a time limit while no bytes are pending.
  if (!a.keys.has_pending()) return -1;
  int64_t waited = (clock_now_ns() - a.keys_since_ns) / 1000000;
  // Example: bytes pending for 15 ms give a wait of 25; at 40 ms or more the wait is 0.
  return waited >= kEscapeWaitMs ? 0 : static_cast<int>(kEscapeWaitMs - waited);
}

void run(Attached& a) {
  while (a.ending == Ending::none) {
    if (ending_signal_arrived()) {
      a.ending = Ending::signal;
      break;
    }
    pollfd fds[2] = {{kKeyboard, POLLIN, 0}, {a.link.fd, POLLIN, 0}};
    int ready = ::poll(fds, 2, escape_wait_ms(a));
    if (ready < 0 && errno == EINTR) continue;
    // The door is read before the keyboard, and the keyboard is skipped once the door's messages
    // have ended the session.
    if (fds[1].revents) read_door(a);
    if (a.ending == Ending::none && fds[0].revents) read_keyboard(a);
    // When the decoder has held bytes for the full wait, they are flushed and sent as keys.
    if (a.ending == Ending::none && escape_wait_ms(a) == 0) {
      a.keys.flush_pending();
      send_keys(a);
    }
  }
}

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

int tell_how_it_ended(const Attached& a, FILE* err) {
  const char* node = a.link.node.c_str();
  switch (a.ending) {
    case Ending::detached:
      std::printf("qmart-console: detached from node %s; the call goes on.\n", node);
      return 0;
    case Ending::call_ended:
      std::printf("qmart-console: the call on node %s has ended: %s\n", node, trimmed(a.why).c_str());
      return 0;
    case Ending::signal:
      std::printf("qmart-console: stopped by a signal; the call on node %s goes on.\n", node);
      return 0;
    case Ending::refused:
      std::fprintf(err, "qmart-console: the door on node %s refused this console: %s.\n", node, a.why.c_str());
      return 1;
    case Ending::terminal_gone:
      // Ends with status 1 and prints nothing.
      return 1;
    // A lost link, or a loop that stopped with no reason, falls through to the message after the
    // switch.
    case Ending::lost:
    case Ending::none:
      break;
  }
  std::fprintf(err, "qmart-console: the connection to node %s was lost: its door stopped without ending the call "
                    "in order.\n", node);
  return 1;
}

}  // namespace

int attach_to_node(const std::string& node, FILE* err) {
  if (!::isatty(kKeyboard) || !::isatty(kScreen)) {
    std::fprintf(err, "qmart-console: attaching to node %s needs a terminal on standard input and output.\n",
                 node.c_str());
    return 1;
  }
  Attached a;
  std::string detail;
  Reach reach = link_to_node(node, a.link, detail);
  if (reach != Reach::ok) {
    const char* what = reach == Reach::no_call ? "no call in progress there"
                       : reach == Reach::stale ? "no call in progress there (the socket is left from a call that ended)"
                       : reach == Reach::busy ? "the door takes no more consoles just now; try again"
                       : reach == Reach::denied ? "not allowed: run qmart-console as the store's user"
                                                : "cannot connect";
    std::fprintf(err, "qmart-console: node %s: %s (%s). 'qmart-console' lists the calls in progress.\n",
                 node.c_str(), what, detail.c_str());
    return 1;
  }
  // The hello body is the protocol version as one byte followed by kHelloWatch.
  std::string hello{static_cast<char>(kConsoleProtocolVersion), kHelloWatch};
  if (!link_send(a.link, ConsoleMessage::hello, hello)) {
    std::fprintf(err, "qmart-console: node %s: the door closed the connection.\n", node.c_str());
    return 1;
  }
  std::printf("qmart-console: attaching to node %s; Ctrl-] detaches.\n", node.c_str());
  std::fflush(stdout);
  watch_ending_signals();
  {
    // The terminal lives only in this block, so its life has ended before the closing message is
    // printed.
    RawTerminal terminal(kKeyboard);
    a.terminal = &terminal;
    run(a);
    // With a hint row, the cursor goes to row 26 and clears it; otherwise it goes to row 25 and
    // starts a new line.
    write_out(terminal.rows() > kDoorRows ? "\x1b[0m\x1b[26;1H\x1b[2K" : "\x1b[0m\x1b[25;1H\r\n");
  }
  return tell_how_it_ended(a, err);
}
