/*
 * Asks the serial driver through TIOCGSERIAL: a FIFO deeper than one byte reads as fifo, any
 * failure or unknown port type as none.
 */
#include "door/line_uart.h"

#include <linux/serial.h>
#include <sys/ioctl.h>

UartKind line_uart_kind(const Line& line) {
  serial_struct info{};
  if (line.out_fd < 0 || line.device == 0 || ::ioctl(line.out_fd, TIOCGSERIAL, &info) != 0) return UartKind::none;
  if (info.type == PORT_UNKNOWN) return UartKind::none;
  return info.xmit_fifo_size > 1 ? UartKind::fifo : UartKind::plain;
}
