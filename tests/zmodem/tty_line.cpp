/*
 * Implements the ZMODEM line over a terminal device opened raw and non-blocking, and open_device
 * must succeed before any other call. Output goes through put into write_all; when a bit rate is
 * set, put paces it by keeping wire_free_ns_, the time at which the emulated wire will have sent
 * everything, with 10 bits counted per byte. queued_bytes turns the gap between that time and now
 * into a byte count, which put and drain both use. Input arrives in one read into rx_ and get
 * hands it out a byte at a time. Once any write, read or poll sees a hang-up or error, hung_up_
 * stays set: put and get then return ZM_NO_CARRIER and carrier returns false.
 */
#include "tests/zmodem/tty_line.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/tick_clock.h"

namespace {
int64_t now_ns() { return clock_now_ns(); }
}  // namespace

// Raw mode with VMIN 1 and VTIME 0 is set only when tcgetattr succeeds.
bool TtyLine::open_device(const std::string& path, long bits_per_second) {
  fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) return false;
  termios t;
  if (tcgetattr(fd_, &t) == 0) {
    cfmakeraw(&t);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(fd_, TCSANOW, &t);
  }
  bps_ = bits_per_second;
  // The emulated wire starts out empty at the moment of opening.
  wire_free_ns_ = now_ns();
  return true;
}

TtyLine::~TtyLine() {
  if (fd_ >= 0) close(fd_);
}

// At 9600 bps with the wire busy 100 ms ahead, 100000000 * 9600 / 10 / 1000000000 gives 96 bytes;
// 1 ms ahead gives 0.96, which truncates to 0.
int64_t TtyLine::queued_bytes(int64_t now) const {
  if (bps_ <= 0 || wire_free_ns_ <= now) return 0;
  return (wire_free_ns_ - now) * bps_ / 10 / 1000000000;
}

// Partial writes advance the pointer, EINTR retries, and a zero write or EAGAIN waits up to one
// second for POLLOUT; any other error, or a hang-up seen by poll, marks the line hung up.
int TtyLine::write_all(const uint8_t* bytes, size_t count) {
  while (count > 0) {
    ssize_t n = write(fd_, bytes, count);
    if (n > 0) {
      bytes += n;
      count -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      hung_up_ = true;
      return ZM_NO_CARRIER;
    }
    pollfd p{fd_, POLLOUT, 0};
    poll(&p, 1, 1000);
    if (p.revents & (POLLHUP | POLLERR)) {
      hung_up_ = true;
      return ZM_NO_CARRIER;
    }
  }
  return 0;
}

int TtyLine::put(const uint8_t* bytes, size_t count) {
  if (hung_up_) return ZM_NO_CARRIER;
  if (bps_ <= 0) return write_all(bytes, count);
  // At 9600 bps each byte takes 10 * 1000000000 / 9600 = 1041666 ns.
  const int64_t ns_per_byte = 10LL * 1000000000 / bps_;
  while (count > 0) {
    size_t chunk = std::min<size_t>(count, 256);
    int64_t now = now_ns();
    int64_t room = kQueueBytes - queued_bytes(now);
    if (room < static_cast<int64_t>(chunk)) {
      // Sleeps about as long as the wire needs to free the missing room; the extra millisecond
      // keeps the truncating division from yielding a zero-length sleep.
      int64_t wait_ns = (static_cast<int64_t>(chunk) - room) * ns_per_byte;
      poll(nullptr, 0, static_cast<int>(wait_ns / 1000000 + 1));
      continue;
    }
    int r = write_all(bytes, chunk);
    if (r < 0) return r;
    // Counting from now when the wire has been idle keeps idle time from turning into credit for a
    // burst beyond kQueueBytes.
    wire_free_ns_ = std::max(wire_free_ns_, now) + static_cast<int64_t>(chunk) * ns_per_byte;
    bytes += chunk;
    count -= chunk;
  }
  return 0;
}

int TtyLine::get(int ticks) {
  // A negative tick count is treated as 0, so with nothing buffered get polls once and then
  // returns ZM_TIMEOUT.
  uint64_t until = tick_count() + static_cast<uint64_t>(std::max(ticks, 0));
  while (rx_head_ == rx_tail_) {
    if (hung_up_) return ZM_NO_CARRIER;
    pollfd p{fd_, POLLIN, 0};
    int r = poll(&p, 1, ms_until_tick(until));
    if (r < 0 && errno != EINTR) return -2;
    if (p.revents & POLLIN) {
      ssize_t n = read(fd_, rx_, sizeof rx_);
      if (n > 0) {
        rx_head_ = 0;
        rx_tail_ = static_cast<size_t>(n);
        break;
      }
      // A zero-length read counts as a hang-up, and the next loop pass returns ZM_NO_CARRIER.
      if (n == 0 || (errno != EAGAIN && errno != EINTR)) hung_up_ = true;
      continue;
    }
    if (p.revents & (POLLHUP | POLLERR)) {
      hung_up_ = true;
      continue;
    }
    // The deadline is checked only after a poll that brought no data.
    if (tick_count() >= until) return ZM_TIMEOUT;
  }
  return rx_[rx_head_++];
}

bool TtyLine::carrier() {
  if (hung_up_) return false;
  // A poll asking for no events still reports POLLHUP and POLLERR in revents.
  pollfd p{fd_, 0, 0};
  poll(&p, 1, 0);
  if (p.revents & (POLLHUP | POLLERR)) hung_up_ = true;
  return !hung_up_;
}

void TtyLine::discard_input() {
  // Drops both the bytes buffered in rx_ and the kernel's input queue.
  rx_head_ = rx_tail_ = 0;
  tcflush(fd_, TCIFLUSH);
}

void TtyLine::discard_output() {
  tcflush(fd_, TCOFLUSH);
  // The emulated wire is reset to empty, matching the flushed kernel queue.
  wire_free_ns_ = now_ns();
}

void TtyLine::drain(int ticks) {
  // Waits for the kernel queue first, then for the emulated queue, until it empties, the ticks run
  // out or the carrier drops.
  tcdrain(fd_);
  uint64_t until = tick_count() + static_cast<uint64_t>(ticks);
  while (queued_bytes(now_ns()) > 0 && tick_count() < until && carrier()) {
    int64_t left_ms = (wire_free_ns_ - now_ns()) / 1000000 + 1;
    poll(nullptr, 0, static_cast<int>(std::min<int64_t>(left_ms, ms_until_tick(until))));
  }
}

void TtyLine::status(std::string_view text) {
  // Status lines appear only when verbose is set; trace always writes to standard output and
  // flushes.
  if (verbose) fprintf(stderr, "[status] %.*s\n", static_cast<int>(text.size()), text.data());
}

void TtyLine::trace(std::string_view text) {
  fwrite(text.data(), 1, text.size(), stdout);
  fflush(stdout);
}
