// The uploader's serial port library: the modem line, the PC timer and the
// keyboard, behind the calls the uploader has always made (Sio...).
//
// Ports 0 to 3 are COM1 to COM4.  Each maps to a serial device: the one whose
// kernel driver reports the port's standard base address (3F8, 2F8, 3E8, 2E8),
// else /dev/ttyS0 to /dev/ttyS3.  The environment variable WIREDROP_DEVICE
// names any device instead (a USB serial adapter, or a pseudo-terminal's slave
// side in tests); sio_set_device() does the same from code.
//
// Carrier is DCD on a device that has modem lines.  On a pseudo-terminal it is
// the far side being open: once the far side closes, carrier is gone.
//
// Negative results are error codes; sio_error_text() gives their texts.
#pragma once

#include <cstdint>
#include <string>

// Error codes.
enum : int {
  SIO_TIMEOUT = -1,
  SIO_PORT_NOT_ENABLED = -2,
  SIO_NO_BUFFER = -3,
  SIO_NO_SUCH_PORT = -4,
  SIO_BAD_CONTROL_LETTER = -5,
  SIO_BAD_PARITY = -7,
  SIO_BAD_STOP_BITS = -8,
  SIO_BAD_WORD_LENGTH = -9,
  SIO_BAD_BUFFER_SIZE = -10,
  SIO_BAD_BAUD_RATE = -11,
  SIO_BAD_UART = -14,
  SIO_PORT_ALREADY_ENABLED = -15,
  SIO_NO_SUCH_IRQ = -17,
};

constexpr int kSioPortCount = 4;

// Speed codes 0..9 stand for these rates.
constexpr int kSioSpeedCount = 10;
extern const long kSioSpeeds[kSioSpeedCount];

int SioSetIrqLine(int port, int irq);
// Receive queue of 2^(size_code + 3) bytes.  The library owns the buffer.
int SioSetRxQueue(int port, int size_code);
int SioSetTxQueue(int port, int size_code);
// UART line-control coding: parity 0-7, stop 0-1, word length 0-3 (0,0,3 is 8N1).
int SioSetLine(int port, int parity, int stop_bits, int word_length);
int SioOpenPort(int port, int speed_code);
// 'S' sets, 'C' clears, 'R' reads the line.
int SioDtrControl(int port, char command);
int SioRtsControl(int port, char command);
// RTS/CTS flow control; SioPutc waits up to `limit_ticks` for the line to take
// a byte (-1 turns flow control off).
int SioHardwareFlow(int port, int limit_ticks);
int SioFifoLevel(int port, int trigger_code);
int SioRxDiscard(int port);
int SioTxDiscard(int port);
int SioPutc(int port, uint8_t byte);
// A byte 0-255; SIO_TIMEOUT when none came within `ticks`; below -1 on a port error.
int SioGetc(int port, int ticks);
int SioCarrierPresent(int port);
int SioRxCount(int port);
int SioClosePort(int port);

// The code's text followed by "\r\n".
std::string sio_error_text(int code);
// The port and the device it stands for, for the line after an error's text:
// "the device of COM1 is /dev/ttyS0: No such file or directory" (the
// device's state as the file system tells it now).
std::string sio_port_words(int port);
// Writes the code's text to the screen (standard output).
void SioPrintError(int code);

uint32_t SioTickCount();
void SioWaitTicks(int ticks);

// Ctrl-Break (SIGINT), and the orderly-stop signals SIGTERM and SIGHUP.
int SioBreakPending();
int SioKeyAvailable();
// The next key's ASCII code; 0 for a key that has none (arrows, function keys).
int SioKeyFetch();

// --- Additions of this platform -------------------------------------------

// Names the device of a port (empty: back to the standard mapping).
void sio_set_device(int port, const std::string& path);
// The device a port would open now.
std::string sio_device_path(int port);

// Hands what SioPutc collected to the line now (SioGetc, SioWaitTicks and the
// other waits do so themselves).
void sio_flush(int port);

// Waits until everything written has left (at most `ticks`); never discards.
// Returns 0, or SIO_TIMEOUT when the line did not drain in time.
int sio_drain(int port, int ticks);

// Reads keys from `fd` (default: standard input).  A terminal is put into
// character mode without echo for as long as the program runs; Ctrl-C stays
// Ctrl-Break.  Restored by sio_keyboard_restore() and at exit.
void sio_keyboard_open(int fd = 0);
void sio_keyboard_restore();
// True once the keyboard has gone (end of file): no key will ever come.
bool sio_keyboard_gone();

// Installs the handlers that turn SIGINT, SIGTERM and SIGHUP into the break flag.
void sio_catch_break_signals();
// Sets or clears the break flag directly.
void sio_set_break(bool on);
