// The node's console socket: a Unix-domain socket in the store directory
// named after the node (qmart-console-3.sock for node 3), which the door
// serves while a call lasts and the console program connects to.  It is
// created readable and writable by its owner only, and only a process of the
// same user (or root) is served.
//
// Claiming the name replaces a stale socket left by a door that died, but
// never takes one that a live door still answers on.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

// The socket's file name for a node: its letters and digits (others are
// left out), "0" when none remain.
std::string console_socket_name(std::string_view node);
// The node of a console socket's file name; false for any other name.
bool console_socket_node(std::string_view file_name, std::string& node);

enum class SocketClaim {
  claimed,  // listening; `fd` is the socket
  in_use,   // a live door answers on that name: left alone
  failed,   // cannot be created here (errno says why)
};

struct ClaimedSocket {
  int fd = -1;
  std::string name;
  dev_t device = 0;  // the file's identity, so that the release removes
  ino_t inode = 0;   // only the door's own socket
};

// Creates the listening socket `name` in the current directory (owner only),
// replacing a stale one.  The directory is locked meanwhile, so that two doors
// starting at once cannot both replace the same stale socket.
SocketClaim console_socket_claim(const std::string& name, ClaimedSocket& socket);

// Closes the socket and removes its file, if the file is still this door's.
void console_socket_release(ClaimedSocket& socket);

// The user id of the process at the other end of a connected socket; false
// when the system does not say.
bool console_socket_peer_uid(int fd, uid_t& uid);
// A peer this process serves or trusts: the same user, or root.
bool console_socket_peer_allowed(int fd);
