// The modem line over termios.  Received bytes are kept in the port's own
// receive queue; bytes to send collect in a small transmit buffer that goes to
// the kernel when it fills and before every wait, so the line sees them in
// order and in time while a ZMODEM block does not cost a system call per byte.
#include "uploader/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/tick_clock.h"

const long kSioSpeeds[kSioSpeedCount] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

void sio_flush_all_ports();

namespace {

constexpr speed_t kTermiosSpeeds[kSioSpeedCount] = {B300,  B600,   B1200,  B2400,  B4800,
                                                    B9600, B19200, B38400, B57600, B115200};
constexpr unsigned kStandardBases[kSioPortCount] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
constexpr size_t kDefaultRxSize = 4096;
constexpr size_t kTxBufferSize = 2048;
// A serial driver's transmit queue.  A pseudo-terminal queues far more and
// never drains at the line's rate, so on one the port keeps a model of the
// wire: at most this much is out and not yet sent at the port's speed.
constexpr int64_t kWireQueueBytes = 4096;

struct Port {
  std::string device;  // named by sio_set_device(); empty: the usual mapping
  int fd = -1;
  int irq = -1;
  size_t rx_size = kDefaultRxSize;
  std::vector<uint8_t> rx;  // ring buffer of rx_size bytes
  size_t rx_head = 0, rx_count = 0;
  std::string tx;
  int parity = 0, stop_bits = 0, word_length = 3;
  int flow_limit = -1;   // ticks SioPutc waits for the line; -1 flow control off
  bool modem_lines = false;  // the device reports DCD (not a pseudo-terminal)
  bool hung_up = false;      // the far side is gone; writes are dropped
  long bits_per_second = 0;
  int64_t wire_free_ns = 0;  // pseudo-terminal: when the modelled wire has sent all
  bool dtr = false, rts = false;
};

Port ports[kSioPortCount];

Port* port_at(int port) {
  if (port < 0 || port >= kSioPortCount) return nullptr;
  return &ports[port];
}

Port* open_port(int port) {
  Port* p = port_at(port);
  return p && p->fd >= 0 ? p : nullptr;
}

void apply_line_format(termios& tio, const Port& p) {
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
  static const tcflag_t sizes[4] = {CS5, CS6, CS7, CS8};
  tio.c_cflag |= sizes[p.word_length];
  if (p.stop_bits) tio.c_cflag |= CSTOPB;
  if (p.parity & 1) {  // UART coding: bit 0 enable, bit 1 even, bit 2 stick
    tio.c_cflag |= PARENB;
    if (!(p.parity & 2)) tio.c_cflag |= PARODD;
    if (p.parity & 4) tio.c_cflag |= CMSPAR;
  }
}

void update_termios(Port& p, void (*change)(termios&, const Port&)) {
  termios tio;
  if (::tcgetattr(p.fd, &tio) != 0) return;
  change(tio, p);
  ::tcsetattr(p.fd, TCSANOW, &tio);
}

void set_modem_bit(Port& p, int bit, bool on) {
  if (!p.modem_lines) return;
  ::ioctl(p.fd, on ? TIOCMBIS : TIOCMBIC, &bit);
}

// Moves whatever the kernel holds into the receive queue, as far as it fits.
void fill_rx(Port& p) {
  while (p.rx_count < p.rx_size && !p.hung_up) {
    size_t tail = (p.rx_head + p.rx_count) % p.rx_size;
    size_t room = std::min(p.rx_size - p.rx_count, p.rx_size - tail);
    ssize_t n = ::read(p.fd, p.rx.data() + tail, room);
    if (n > 0) {
      p.rx_count += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) p.hung_up = true;
    return;
  }
}

int take_rx(Port& p) {
  int byte = p.rx[p.rx_head];
  p.rx_head = (p.rx_head + 1) % p.rx_size;
  --p.rx_count;
  return byte;
}

void sleep_until_tick(uint64_t tick) {
  while (tick_count() < tick) ::poll(nullptr, 0, ms_until_tick(tick));
}

// Hands the transmit buffer to the kernel.  With flow control the line may
// hold bytes back for up to the CTS limit; without it the wait is bounded
// by the same 180 ticks so a stuck line never hangs the program.
// Bytes the modelled wire of a pseudo-terminal still has to send.
int64_t wire_backlog(const Port& p) {
  if (p.modem_lines || p.bits_per_second <= 0) return 0;
  int64_t left_ns = p.wire_free_ns - clock_now_ns();
  return left_ns <= 0 ? 0 : left_ns * p.bits_per_second / 10 / 1000000000;
}

// How much may be written now without the queue growing past a driver's.
size_t wire_room(const Port& p, size_t wanted) {
  if (p.modem_lines || p.bits_per_second <= 0) return wanted;
  int64_t room = kWireQueueBytes - wire_backlog(p);
  return room <= 0 ? 0 : std::min(wanted, static_cast<size_t>(room));
}

void wire_sent(Port& p, size_t bytes) {
  if (p.modem_lines || p.bits_per_second <= 0) return;
  int64_t now = clock_now_ns();
  p.wire_free_ns = std::max(p.wire_free_ns, now) +
                   static_cast<int64_t>(bytes) * 10 * 1000000000 / p.bits_per_second;
}

// Hands the transmit buffer to the kernel.  With flow control the line may
// hold bytes back for up to the CTS limit; without it the wait is bounded
// by the same 180 ticks so a stuck line never hangs the program.
int flush_tx(Port& p) {
  size_t done = 0;
  const int limit = p.flow_limit >= 0 ? p.flow_limit : 180;
  uint64_t deadline = tick_count() + static_cast<uint64_t>(limit);
  while (done < p.tx.size() && !p.hung_up) {
    size_t room = wire_room(p, p.tx.size() - done);
    if (room == 0) {  // the modelled queue is full: wait for the wire
      ::poll(nullptr, 0, 2);
      continue;
    }
    ssize_t n = ::write(p.fd, p.tx.data() + done, room);
    if (n > 0) {
      done += static_cast<size_t>(n);
      wire_sent(p, static_cast<size_t>(n));
      deadline = tick_count() + static_cast<uint64_t>(limit);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (tick_count() >= deadline) {
        p.tx.erase(0, done);
        return SIO_TIMEOUT;
      }
      pollfd pfd{p.fd, POLLOUT, 0};
      ::poll(&pfd, 1, std::min(ms_until_tick(deadline), 100));
      if (pfd.revents & (POLLHUP | POLLERR)) p.hung_up = true;
      continue;
    }
    p.hung_up = true;  // EIO: the far side hung up; a modem would drop the bytes too
  }
  p.tx.clear();
  return 0;
}

// The base address the kernel reports for a ttyS device, from sysfs.
long sysfs_base(int index) {
  std::ifstream in("/sys/class/tty/ttyS" + std::to_string(index) + "/port");
  std::string text;
  if (!(in >> text)) return -1;
  return std::strtol(text.c_str(), nullptr, 0);
}

}  // namespace

void sio_flush_all_ports() {
  for (Port& p : ports)
    if (p.fd >= 0 && !p.tx.empty()) flush_tx(p);
}

void sio_flush(int port) {
  if (Port* p = open_port(port)) flush_tx(*p);
}

void sio_set_device(int port, const std::string& path) {
  if (Port* p = port_at(port)) p->device = path;
}

std::string sio_device_path(int port) {
  Port* p = port_at(port);
  if (!p) return {};
  if (!p->device.empty()) return p->device;
  if (const char* env = std::getenv("WIREDROP_DEVICE"); env && *env) return env;
  for (int i = 0; i < 32; ++i)
    if (sysfs_base(i) == static_cast<long>(kStandardBases[port])) return "/dev/ttyS" + std::to_string(i);
  return "/dev/ttyS" + std::to_string(port);
}

int SioSetIrqLine(int port, int irq) {
  Port* p = port_at(port);
  if (!p) return SIO_NO_SUCH_PORT;
  if (irq < 0 || irq > 7) return SIO_NO_SUCH_IRQ;
  p->irq = irq;  // the kernel driver owns the interrupt; kept for completeness
  return 0;
}

int SioSetRxQueue(int port, int size_code) {
  Port* p = port_at(port);
  if (!p) return SIO_NO_SUCH_PORT;
  if (size_code < 0 || size_code > 12) return SIO_BAD_BUFFER_SIZE;
  if (p->fd >= 0) return SIO_PORT_ALREADY_ENABLED;
  p->rx_size = size_t{1} << (size_code + 3);
  return 0;
}

int SioSetTxQueue(int port, int size_code) {
  return port_at(port) ? 0 : SIO_NO_SUCH_PORT;
}

int SioSetLine(int port, int parity, int stop_bits, int word_length) {
  Port* p = port_at(port);
  if (!p) return SIO_NO_SUCH_PORT;
  if (parity < 0 || parity > 7) return SIO_BAD_PARITY;
  if (stop_bits < 0 || stop_bits > 1) return SIO_BAD_STOP_BITS;
  if (word_length < 0 || word_length > 3) return SIO_BAD_WORD_LENGTH;
  p->parity = parity;
  p->stop_bits = stop_bits;
  p->word_length = word_length;
  if (p->fd >= 0) update_termios(*p, apply_line_format);
  return 0;
}

int SioOpenPort(int port, int speed_code) {
  Port* p = port_at(port);
  if (!p) return SIO_NO_SUCH_PORT;
  if (speed_code < 0 || speed_code >= kSioSpeedCount) return SIO_BAD_BAUD_RATE;
  if (p->fd >= 0) return SIO_PORT_ALREADY_ENABLED;

  std::string path = sio_device_path(port);
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return SIO_BAD_UART;
  termios tio;
  if (::tcgetattr(fd, &tio) != 0) {
    ::close(fd);
    return SIO_BAD_UART;
  }
  ::cfmakeraw(&tio);
  // CLOCAL: reads and writes work whatever DCD says; carrier is watched here.
  tio.c_cflag |= CLOCAL | CREAD | HUPCL;
  tio.c_cflag &= ~CRTSCTS;
  // With O_NONBLOCK this makes an empty read EAGAIN, so 0 means end of line.
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  ::cfsetispeed(&tio, kTermiosSpeeds[speed_code]);
  ::cfsetospeed(&tio, kTermiosSpeeds[speed_code]);
  p->fd = fd;
  apply_line_format(tio, *p);
  if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
    ::close(fd);
    p->fd = -1;
    return SIO_BAD_UART;
  }
  int bits = 0;
  p->modem_lines = ::ioctl(fd, TIOCMGET, &bits) == 0;
  p->rx.assign(p->rx_size, 0);
  p->rx_head = p->rx_count = 0;
  p->tx.clear();
  p->tx.reserve(kTxBufferSize);
  p->hung_up = false;
  p->flow_limit = -1;
  p->bits_per_second = kSioSpeeds[speed_code];
  p->wire_free_ns = 0;
  p->dtr = p->rts = false;
  return 0;
}

static int control_line(int port, char command, int bit, bool Port::*state) {
  Port* p = open_port(port);
  if (!p) return port_at(port) ? SIO_PORT_NOT_ENABLED : SIO_NO_SUCH_PORT;
  switch (command) {
    case 'S':
    case 'C':
      p->*state = command == 'S';
      set_modem_bit(*p, bit, command == 'S');
      return 0;
    case 'R': {
      int bits = 0;
      if (p->modem_lines && ::ioctl(p->fd, TIOCMGET, &bits) == 0) return (bits & bit) ? 1 : 0;
      return p->*state ? 1 : 0;
    }
    default:
      return SIO_BAD_CONTROL_LETTER;
  }
}

int SioDtrControl(int port, char command) { return control_line(port, command, TIOCM_DTR, &Port::dtr); }
int SioRtsControl(int port, char command) { return control_line(port, command, TIOCM_RTS, &Port::rts); }

int SioHardwareFlow(int port, int limit_ticks) {
  Port* p = open_port(port);
  if (!p) return port_at(port) ? SIO_PORT_NOT_ENABLED : SIO_NO_SUCH_PORT;
  if (p->rx_size < 128) return SIO_BAD_BUFFER_SIZE;
  p->flow_limit = limit_ticks < 0 ? -1 : limit_ticks;
  if (p->modem_lines) {
    update_termios(*p, [](termios& tio, const Port& q) {
      if (q.flow_limit >= 0)
        tio.c_cflag |= CRTSCTS;
      else
        tio.c_cflag &= ~CRTSCTS;
    });
  }
  return 0;
}

int SioFifoLevel(int port, int trigger_code) {
  // The kernel driver runs the UART's FIFO itself.
  return open_port(port) && trigger_code >= 0 && trigger_code <= 3 ? 1 : 0;
}

int SioRxDiscard(int port) {
  Port* p = open_port(port);
  if (!p) return port_at(port) ? SIO_PORT_NOT_ENABLED : SIO_NO_SUCH_PORT;
  ::tcflush(p->fd, TCIFLUSH);
  p->rx_head = p->rx_count = 0;
  sio_set_break(false);
  return 0;
}

int SioTxDiscard(int port) {
  Port* p = open_port(port);
  if (!p) return port_at(port) ? SIO_PORT_NOT_ENABLED : SIO_NO_SUCH_PORT;
  p->tx.clear();
  ::tcflush(p->fd, TCOFLUSH);
  p->wire_free_ns = 0;
  return 0;
}

int SioPutc(int port, uint8_t byte) {
  Port* p = open_port(port);
  if (!p) return port_at(port) ? SIO_PORT_NOT_ENABLED : SIO_NO_SUCH_PORT;
  if (SioBreakPending()) return SIO_TIMEOUT;
  if (p->hung_up) return 0;
  p->tx.push_back(static_cast<char>(byte));
  if (p->tx.size() >= kTxBufferSize) return flush_tx(*p);
  return 0;
}

int SioGetc(int port, int ticks) {
  Port* p = open_port(port);
  if (!p) return port_at(port) ? SIO_PORT_NOT_ENABLED : SIO_NO_SUCH_PORT;
  flush_tx(*p);
  uint64_t deadline = tick_count() + static_cast<uint64_t>(ticks > 0 ? ticks : 0);
  for (;;) {
    if (p->rx_count == 0) fill_rx(*p);
    if (p->rx_count > 0) return take_rx(*p);
    if (tick_count() >= deadline) return SIO_TIMEOUT;
    if (p->hung_up) {  // nothing will come: just let the time pass
      sleep_until_tick(deadline);
      return SIO_TIMEOUT;
    }
    pollfd pfd{p->fd, POLLIN, 0};
    ::poll(&pfd, 1, ms_until_tick(deadline));
    if ((pfd.revents & (POLLHUP | POLLERR)) && !(pfd.revents & POLLIN)) p->hung_up = true;
  }
}

int SioCarrierPresent(int port) {
  Port* p = open_port(port);
  if (!p) return 0;
  flush_tx(*p);
  if (p->hung_up) return 0;
  if (p->modem_lines) {
    int bits = 0;
    if (::ioctl(p->fd, TIOCMGET, &bits) != 0) return 0;
    return (bits & TIOCM_CD) ? 1 : 0;
  }
  pollfd pfd{p->fd, POLLIN, 0};
  if (::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR))) {
    // A pseudo-terminal whose far side closed: keep what it sent before.
    fill_rx(*p);
    p->hung_up = true;
    return 0;
  }
  return 1;
}

int SioRxCount(int port) {
  Port* p = open_port(port);
  if (!p) return 0;
  flush_tx(*p);
  fill_rx(*p);
  return static_cast<int>(p->rx_count);
}

int sio_drain(int port, int ticks) {
  Port* p = open_port(port);
  if (!p) return port_at(port) ? SIO_PORT_NOT_ENABLED : SIO_NO_SUCH_PORT;
  if (flush_tx(*p) != 0) return SIO_TIMEOUT;
  uint64_t deadline = tick_count() + static_cast<uint64_t>(ticks > 0 ? ticks : 0);
  while (!p->hung_up) {
    int queued = 0;
    if (p->modem_lines) {
      if (::ioctl(p->fd, TIOCOUTQ, &queued) != 0) break;
    } else {
      queued = static_cast<int>(wire_backlog(*p));
    }
    if (queued <= 0) break;
    if (tick_count() >= deadline) return SIO_TIMEOUT;
    ::poll(nullptr, 0, std::min(ms_until_tick(deadline), 10));
  }
  if (p->modem_lines && !p->hung_up) ::tcdrain(p->fd);  // the UART's own FIFO
  return 0;
}

int SioClosePort(int port) {
  Port* p = open_port(port);
  if (!p) return port_at(port) ? SIO_PORT_NOT_ENABLED : SIO_NO_SUCH_PORT;
  flush_tx(*p);
  set_modem_bit(*p, TIOCM_DTR | TIOCM_RTS, false);  // the modem hangs up
  ::close(p->fd);
  p->fd = -1;
  p->rx.clear();
  p->rx_head = p->rx_count = 0;
  p->tx.clear();
  p->hung_up = false;
  return 0;
}

void SioWaitTicks(int ticks) {
  sio_flush_all_ports();
  sleep_until_tick(tick_count() + static_cast<uint64_t>(ticks > 0 ? ticks : 0));
}

uint32_t SioTickCount() { return static_cast<uint32_t>(tick_count()); }
