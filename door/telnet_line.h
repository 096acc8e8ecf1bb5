// A caller's line that speaks telnet: a connection the BBS handed over as an
// open socket (DOOR32.SYS comm type 2, PORT:SOCK:n), or one the door serves
// itself behind a bare TCP listener (PORT:TEL:n).  The protocol is decoded on
// the way in and encoded on the way out (door/telnet_codec.h), so the port
// driver above sees only the caller's bytes.
//
// The connection is the carrier: the peer closing or resetting it hangs the
// line up.  A TCP socket's kernel send queue cannot be emptied on a Ctrl-K, so
// the door keeps it short (TCP_NOTSENT_LOWAT) and holds the rest in its own
// transmit queue, which can; the socket's setting is put back at the end,
// since the BBS goes on with the same connection.
#pragma once

#include <cstddef>
#include <string>

#include "door/line.h"
#include "door/telnet_codec.h"

struct TelnetLink {
  explicit TelnetLink(TelnetStart start) : codec(start) {}
  TelnetCodec codec;
  std::string decoded;       // the caller's bytes not yet read
  size_t decoded_at = 0;
  std::string escape_rest;   // the rest of an escape whose first byte went out
  std::string wire;          // scratch for one write's wire form
};

// Unsent bytes a TCP connection may hold in the kernel while the door writes.
inline constexpr int kSocketUnsentMark = 4096;

// Telnet on descriptor fd (both ways), left open at the end.  With
// `need_socket` it must be a connected stream socket.  Returns 0, or 8 when it
// is not open, not a socket (with need_socket) or a listening socket.
int line_open_telnet(Line& line, int fd, TelnetStart start, bool need_socket);
// Telnet on standard input and output, the door negotiating (the door run by a
// TCP listener that hands it the connection as its standard input and output).
void line_open_telnet_stdio(Line& line);

// Used through line_read, line_write and the waiting calls of door/line.h.
size_t telnet_line_read(Line& line, char* buf, size_t n);
size_t telnet_line_write(Line& line, const char* buf, size_t n);
// Reads and drops what the caller sent so far (the protocol in it is obeyed).
void telnet_line_flush_input(Line& line);
bool telnet_line_output_waiting(const Line& line);
bool telnet_line_input_waiting(const Line& line);
// Writes the rest of an escape and the protocol's answers; true when nothing
// is left waiting.
bool telnet_line_send_waiting(Line& line);
