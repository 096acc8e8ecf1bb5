#include "door/transfer_relay.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "door/telnet_line.h"
#include "platform/tick_clock.h"

namespace {

// Bytes taken from either side at a time (a pseudo-terminal hands out 4 KiB
// at most), and how many pieces of the program's go out at one wake.
constexpr size_t kPiece = 16384;
constexpr int kPiecesAtOnce = 16;
// How long the program's last bytes may take to reach the caller.
constexpr int64_t kFinishNs = 5'000'000'000;
constexpr int kFinishLookMs = 100;

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// A new pseudo-terminal: the master non-blocking for the door, the slave
// raw and blocking for the program.  False when none can be had.
bool open_pseudo_terminal(int& master_fd, int& slave_fd) {
  master_fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master_fd < 0) return false;
  const char* name = nullptr;
  if (::grantpt(master_fd) == 0 && ::unlockpt(master_fd) == 0) name = ::ptsname(master_fd);
  if (name != nullptr) slave_fd = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios modes{};
  if (slave_fd >= 0 && ::tcgetattr(slave_fd, &modes) == 0) {
    ::cfmakeraw(&modes);
    if (::tcsetattr(slave_fd, TCSANOW, &modes) == 0) return true;
  }
  close_fd(slave_fd);
  close_fd(master_fd);
  return false;
}

// Drops what has been taken from the front of a waiting buffer.
bool all_taken(std::string& bytes, size_t& at) {
  if (at < bytes.size()) return false;
  bytes.clear();
  at = 0;
  return true;
}

// The caller's bytes are data while the program runs.  The connection's
// send queue may fill as the socket's owner set it: the short queue the door
// keeps for a Ctrl-K (door/telnet_line.h) would only slow a transfer, which
// nobody stops with Ctrl-K.
void set_transfer(Line& line, bool on) {
  if (line.telnet) line.telnet->codec.set_transfer(on);
  if (!line.socket || line.saved_notsent_lowat < 0) return;
  int mark = on ? line.saved_notsent_lowat : kSocketUnsentMark;
  ::setsockopt(line.out_fd, IPPROTO_TCP, TCP_NOTSENT_LOWAT, &mark, sizeof mark);
}

// A protocol's short headers go out at once: waiting to gather them (Nagle)
// costs a transfer its every turn of the protocol (a delayed acknowledgement,
// 40 ms and more each).  Returns the setting before, -1 when none was read.
int send_at_once(const Line& line, int on) {
  if (!line.socket) return -1;
  int before = 0;
  socklen_t size = sizeof before;
  if (::getsockopt(line.out_fd, IPPROTO_TCP, TCP_NODELAY, &before, &size) != 0) return -1;
  if (::setsockopt(line.out_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0) return -1;
  return before;
}

}  // namespace

std::unique_ptr<TransferRelay> TransferRelay::open(Line& line) {
  int master_fd = -1, slave_fd = -1;
  if (!open_pseudo_terminal(master_fd, slave_fd)) return nullptr;
  set_transfer(line, true);
  auto relay = std::unique_ptr<TransferRelay>(new TransferRelay(line, master_fd, slave_fd));
  relay->saved_nodelay_ = send_at_once(line, 1);
  return relay;
}

TransferRelay::TransferRelay(Line& line, int master_fd, int slave_fd)
    : line_(line), master_fd_(master_fd), slave_fd_(slave_fd) {}

TransferRelay::~TransferRelay() { give_line_back(); }

void TransferRelay::give_line_back() {
  close_fd(slave_fd_);
  close_fd(master_fd_);
  if (line_back_) return;
  line_back_ = true;
  set_transfer(line_, false);
  if (saved_nodelay_ >= 0) send_at_once(line_, saved_nodelay_);
}

void TransferRelay::program_started() { close_fd(slave_fd_); }

bool TransferRelay::caller_output_waiting() const {
  return to_caller_at_ < to_caller_.size() || line_output_waiting(line_);
}

void TransferRelay::want(pollfd* fds) const {
  for (int i = 0; i < kPollFds; ++i) fds[i] = {-1, 0, 0};
  const bool to_program = to_program_at_ < to_program_.size();
  if (!program_gone_) {
    short master = to_program ? POLLOUT : 0;
    if (!caller_output_waiting()) master |= POLLIN;
    fds[0] = {master_fd_, master, 0};
  }
  if (line_.hung_up) return;
  // The caller's input is looked at only while the program has taken all
  // before; a hang-up is reported all the same.
  fds[1] = {line_.in_fd, static_cast<short>(to_program ? POLLRDHUP : POLLIN | POLLRDHUP), 0};
  if (caller_output_waiting()) {
    if (line_.out_fd == line_.in_fd) fds[1].events |= POLLOUT;
    else fds[2] = {line_.out_fd, POLLOUT, 0};
  }
}

// A connection closed by the caller while its input is not being read (the
// program has not taken the last bytes yet, or has ended) is a hang-up.
void TransferRelay::notice_hang_up(const pollfd& line_fd) {
  if (line_fd.fd < 0 || (line_fd.revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0) return;
  if ((line_fd.events & POLLIN) == 0 || (line_fd.revents & POLLIN) == 0) line_.hung_up = true;
}

void TransferRelay::serve(const pollfd* fds) {
  notice_hang_up(fds[1]);
  write_caller();
  for (int i = 0; i < kPiecesAtOnce && !caller_output_waiting() && read_program(); ++i) write_caller();
  if (to_program_at_ >= to_program_.size()) read_caller();
  write_program();
}

bool TransferRelay::read_program() {
  if (program_gone_) return false;
  char piece[kPiece];
  ssize_t got = ::read(master_fd_, piece, sizeof piece);
  if (got > 0) {
    to_caller_.append(piece, static_cast<size_t>(got));
    return true;
  }
  // EIO (or end of file): every slave is closed and everything was read.
  if (got == 0 || (errno != EAGAIN && errno != EINTR)) program_gone_ = true;
  return false;
}

void TransferRelay::write_caller() {
  if (line_.hung_up) {  // nobody to take them: the program is not held up
    to_caller_.clear();
    to_caller_at_ = 0;
    return;
  }
  line_send_waiting(line_);
  while (!all_taken(to_caller_, to_caller_at_)) {
    size_t put = line_write(line_, to_caller_.data() + to_caller_at_, to_caller_.size() - to_caller_at_);
    if (put == 0) return;
    to_caller_at_ += put;
  }
}

void TransferRelay::read_caller() {
  char piece[kPiece];
  size_t got = line_read(line_, piece, sizeof piece);
  to_program_.assign(piece, got);
  to_program_at_ = 0;
}

void TransferRelay::write_program() {
  while (!all_taken(to_program_, to_program_at_)) {
    if (program_gone_) {
      to_program_.clear();
      to_program_at_ = 0;
      return;
    }
    ssize_t put = ::write(master_fd_, to_program_.data() + to_program_at_, to_program_.size() - to_program_at_);
    if (put > 0) {
      to_program_at_ += static_cast<size_t>(put);
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else {
      if (put < 0 && errno != EAGAIN) program_gone_ = true;
      return;
    }
  }
}

void TransferRelay::finish() {
  close_fd(slave_fd_);
  const int64_t until = clock_now_ns() + kFinishNs;
  while (!line_.hung_up && (!program_gone_ || caller_output_waiting()) && clock_now_ns() < until) {
    pollfd fds[kPollFds];
    want(fds);
    fds[1].events &= ~POLLIN;  // the caller's bytes now are for the door, read as keys
    ::poll(fds, kPollFds, kFinishLookMs);
    notice_hang_up(fds[1]);
    if (!caller_output_waiting()) read_program();
    write_caller();
  }
  give_line_back();
}
