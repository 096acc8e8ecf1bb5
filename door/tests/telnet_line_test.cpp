// Telnet lines on real sockets: which descriptors are taken, the caller's
// bytes through the protocol both ways, the hang-up, and the socket given
// back to the BBS as it was.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "door/line.h"
#include "door/telnet_line.h"

using namespace std::string_literals;

namespace {

// A connected Unix stream pair: the door's end and the caller's end. Both stay -1 if socketpair
// fails, and the destructor closes whichever end is still open.
struct Pair {
  int door = -1, peer = -1;
  Pair() {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
      door = fds[0];
      peer = fds[1];
    }
  }
  ~Pair() {
    if (door >= 0) ::close(door);
    if (peer >= 0) ::close(peer);
  }
};

// Gathers everything the door sent, stopping once 50 ms pass with nothing to read or the read
// gives end of file or an error.
std::string read_peer(int fd) {
  std::string got;
  char buf[4096];
  pollfd p{fd, POLLIN, 0};
  while (::poll(&p, 1, 50) > 0) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

// Up to 20 reads. A read can yield 0 keys after eating only protocol bytes, so the loop stops only
// when nothing is waiting in the line and the socket stays quiet for 20 ms.
std::string read_line(Line& line) {
  std::string got;
  char buf[256];
  for (int i = 0; i < 20; ++i) {
    size_t n = line_read(line, buf, sizeof buf);
    got.append(buf, n);
    if (n == 0 && !line_input_waiting(line)) {
      pollfd p{line.in_fd, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) break;
    }
  }
  return got;
}

TEST(TelnetLine, DescriptorsThatCarryNoCallAreRefused) {
  Line line;
  // Each descriptor that carries no connected stream call is refused with 8: one not open, a pipe,
  // a listening socket and a datagram socket.
  EXPECT_EQ(line_open_telnet(line, 1000, TelnetStart::AGREED, true), 8) << "not open";
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  EXPECT_EQ(line_open_telnet(line, pipe_fds[0], TelnetStart::AGREED, true), 8) << "a pipe is no socket";
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
  // Bound to loopback with port 0, so the system picks any free port.
  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  EXPECT_EQ(line_open_telnet(line, listener, TelnetStart::AGREED, true), 8) << "a listening socket";
  ::close(listener);
  int datagram = ::socket(AF_INET, SOCK_DGRAM, 0);
  EXPECT_EQ(line_open_telnet(line, datagram, TelnetStart::AGREED, true), 8) << "a datagram socket";
  ::close(datagram);
}

TEST(TelnetLine, CallersBytesBothWaysAndTheHangUp) {
  Pair pair;
  Line line;
  ASSERT_EQ(line_open_telnet(line, pair.door, TelnetStart::NEGOTIATE, true), 0);
  // The door's requests go out with its first write.
  line_send_waiting(line);
  // The opening requests: WILL ECHO, WILL SGA, WILL BINARY, DO BINARY.
  EXPECT_EQ(read_peer(pair.peer), "\xff\xfb\x01\xff\xfb\x03\xff\xfb\x00\xff\xfd\x00"s);
  // The client refuses an option the door did not ask for, and agrees to binary.
  std::string in = "8\r\n" "\xff\xfd\x18" "\xff\xfd\x00" "9\xff\xff"s;
  ASSERT_EQ(::write(pair.peer, in.data(), in.size()), static_cast<ssize_t>(in.size()));
  EXPECT_EQ(read_line(line), "8\r9\xff");
  EXPECT_EQ(read_peer(pair.peer), "\xff\xfc\x18");
  // With binary output agreed, CR LF goes out unchanged and only the 0xFF is doubled.
  std::string out = "price \xff\r\n";
  EXPECT_EQ(line_write(line, out.data(), out.size()), out.size());
  EXPECT_EQ(read_peer(pair.peer), "price \xff\xff\r\n");
  EXPECT_TRUE(line_carrier(line));
  ::close(pair.peer);
  // Marked closed so the Pair destructor doesn't close the descriptor again.
  pair.peer = -1;
  read_line(line);
  EXPECT_FALSE(line_carrier(line)) << "the peer closing is the carrier lost";
  line_close(line);
}

TEST(TelnetLine, PurgedInputStillObeysTheProtocol) {
  Pair pair;
  Line line;
  ASSERT_EQ(line_open_telnet(line, pair.door, TelnetStart::AGREED, true), 0);
  // Flushing throws away "typed ahead", but the DO TTYPE among the flushed bytes still gets its
  // WONT.
  std::string in = "typed ahead" "\xff\xfd\x18";
  ASSERT_EQ(::write(pair.peer, in.data(), in.size()), static_cast<ssize_t>(in.size()));
  line_flush_input(line);
  EXPECT_EQ(read_peer(pair.peer), "\xff\xfc\x18");
  ASSERT_EQ(::write(pair.peer, "1", 1), 1);
  EXPECT_EQ(read_line(line), "1");
  line_close(line);
}

TEST(TelnetLine, SocketGivenBackAsItWas) {
  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof addr;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &size), 0);
  int client = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  int call = ::accept(listener, nullptr, nullptr);
  ASSERT_GE(call, 0);

  int mark_before = 0;
  size = sizeof mark_before;
  ::getsockopt(call, IPPROTO_TCP, TCP_NOTSENT_LOWAT, &mark_before, &size);
  int flags_before = ::fcntl(call, F_GETFL);
  Line line;
  ASSERT_EQ(line_open_telnet(line, call, TelnetStart::AGREED, true), 0);
  int mark = 0;
  ::getsockopt(call, IPPROTO_TCP, TCP_NOTSENT_LOWAT, &mark, &size);
  // While the line is open, the unsent-data mark is kSocketUnsentMark and the blocking flags are
  // untouched. After close the old mark is back and the descriptor still answers fcntl.
  EXPECT_EQ(mark, kSocketUnsentMark) << "the kernel holds little the door cannot take back";
  EXPECT_EQ(::fcntl(call, F_GETFL), flags_before) << "the BBS's socket stays blocking";
  line_close(line);
  ::getsockopt(call, IPPROTO_TCP, TCP_NOTSENT_LOWAT, &mark, &size);
  EXPECT_EQ(mark, mark_before);
  EXPECT_GE(::fcntl(call, F_GETFL), 0) << "the socket stays open for the BBS";
  ::close(call);
  ::close(client);
  ::close(listener);
}

}  // namespace
