// The way from qmart-console to one node's door: connecting to its console
// socket in the current directory (the store's), checking that a door of
// this user (or root) serves it, and sending and receiving the messages of
// door/console_protocol.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "door/console_protocol.h"

enum class Reach {
  ok,       // connected
  no_call,  // no socket for that node: no call in progress there
  stale,    // a socket left by a door that ended
  busy,     // the door takes no more connections just now
  denied,   // this user may not connect, or another user serves it
  failed,   // anything else
};

struct DoorLink {
  int fd = -1;
  std::string node;
  ConsoleMessageReader reader;

  DoorLink() = default;
  DoorLink(const DoorLink&) = delete;
  DoorLink& operator=(const DoorLink&) = delete;
  ~DoorLink();
};

// Connects to the door of `node`; `detail` says why not when it fails.
Reach link_to_node(const std::string& node, DoorLink& link, std::string& detail);

// Sends a whole message (waiting for the socket as long as it takes).
bool link_send(DoorLink& link, ConsoleMessage type, std::string_view body);

// Reads what the socket holds now into the reader; false when the door has
// closed the connection or it broke.
bool link_receive(DoorLink& link);

// Waits up to `ms` for the next whole message; false on time-out, a closed
// connection or a broken stream.
bool link_next_message(DoorLink& link, int ms, ConsoleMessage& type, std::string& body);

// A text from the door made safe for a terminal: control characters (C0, DEL
// and C1) become blanks.
std::string printable(std::string_view text);
