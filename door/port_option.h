// Which line the caller is on: local or remote, and the PORT:kind:n option.
//
// A session is local when the connect speed holds an 'L' ("Local").  A remote
// session takes the first of the third and second command-line arguments that
// mentions PORT in its first 15 characters; without one, the drop file's COM
// number picks a standard serial port.  Options:
//   PORT:<hex base>:<irq>  a serial port by UART address and IRQ (0-15)
//   PORT:F:<n>             FOSSIL COM n, here the serial device ttyS(n-1)
//   PORT:D:<n>             DigiBoard: there is no such driver here (error 8)
//   PORT:STD:<n>           the caller is on standard input and output
//   PORT:TTY:<path>        a serial device or pseudo-terminal by path
//   PORT:SOCK:<fd>         a telnet connection on inherited socket descriptor
//                          fd, set up by the BBS (the door negotiates nothing)
//   PORT:TEL:<fd>          telnet on descriptor fd (0: standard input and
//                          output), the door negotiating as a telnet server
// The option must begin with "PORT:" and hold exactly two ':' in its first 12
// characters (error 7).  Errors 7 and 8 also mark the session local.
// A DOOR32.SYS without an option names the line itself: comm type 2 is a
// telnet connection on the socket of its handle, comm type 1 a serial line on
// the descriptor of its handle (a handle that is no number: error 7).
//
// Nothing is opened here; the result says what to open.
#pragma once

#include <cstdint>
#include <string>

#include "door/session.h"

enum class PortKind : uint8_t {
  NONE,    // no line: local session, or a COM number without a standard port
  UART,    // serial device by base address and IRQ (door_port_base, door_port_irq)
  FOSSIL,  // serial device ttyS(driver_port), as set up by the BBS
  STDIO,   // standard input and output
  TTY,     // device by path
  SOCKET,  // telnet on an inherited socket, set up by the BBS (descriptor)
  TELNET,  // telnet served by the door on a descriptor (0: standard input and output)
  HANDLE,  // serial line on an inherited descriptor (descriptor)
};

struct PortChoice {
  PortKind kind = PortKind::NONE;
  uint16_t base = 0;     // UART
  uint16_t irq = 0;      // UART
  int driver_port = 0;   // FOSSIL: n - 1
  std::string path;      // TTY: the path as given; UART/FOSSIL: the standard device
  int descriptor = -1;   // SOCKET, TELNET, HANDLE
};

// Decides the line.  Sets door_local, and for a UART door_port_base and
// door_port_irq.  Returns 0, 7 or 8.  option2 and option3 may be null.
int choose_port(DoorSession& s, const char* option2, const char* option3, PortChoice& out);

// The option choose_port() takes: option3 when it mentions PORT in its first
// 15 characters, else option2 when it does, else null.
const char* chosen_port_option(const char* option2, const char* option3);

// The standard serial device for a UART base address (0x3F8 ttyS0, 0x2F8
// ttyS1, 0x3E8 ttyS2, 0x2E8 ttyS3), or "" for any other.
std::string standard_serial_device(uint16_t base);
