// What kind of UART carries the caller's line, for the port status page: the
// kernel's serial driver reports it for a PC serial port (TIOCGSERIAL); a
// pseudo-terminal, a pipe, a socket or a USB adapter without such a report
// has none.
#pragma once

#include "door/line.h"

enum class UartKind {
  none,  // no UART behind the line
  plain, // an 8250 or 16450, or a UART whose FIFO is not in use
  fifo,  // a 16550A or a later chip with its FIFO in use
};

UartKind line_uart_kind(const Line& line);
