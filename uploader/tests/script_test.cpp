// The script layer over a real pseudo-terminal line: matching, sending with
// the script's control codes, waiting with time-outs and user breaks.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "uploader/debug_windows.h"
#include "uploader/script.h"
#include "uploader/script_match.h"
#include "uploader/serial_port.h"

namespace {

// -1 when the text never matches.
int first_match(std::string_view list, int case_mode, std::string_view received) {
  AwaitMatcher m(list, case_mode);
  for (char c : received) {
    int i = m.feed(static_cast<uint8_t>(c));
    if (i >= 0) return i;
  }
  return -1;
}

TEST(UploaderAwaitMatcher, Cases) {
  struct Case {
    const char* list;
    int case_mode;
    const char* received;
    int expected;
  } cases[] = {
      {"TXT10", 1, "TXT1TXT10", 0},           // the breaking byte starts a new match
      {"**", 1, "***", 0},
      {"**", 1, "*x*", -1},
      {"BUSY|CONNECT", 0, "\r\nconnect 2400", 1},
      {"BUSY|CONNECT", 1, "\r\nconnect 2400", -1},
      {"PCB152|PCB145", 1, "PCB14PCB145", 1},
      {"TXT387|TXT149|TXT259", 1, "xxTXT25TXT149", 1},
      {"A||B", 1, "B", 2},                    // an empty alternative never matches
      {"0|1|2|3|4|5|6|7|8|9|X", 1, "X", -1},  // only ten alternatives are kept
      {"ABCAB", 1, "ABCABCAB", 0},
      {"AAB", 1, "AAAB", -1},                 // one retry at the start only: a longer overlap is missed
  };
  for (const Case& c : cases)
    EXPECT_EQ(first_match(c.list, c.case_mode, c.received), c.expected) << c.list << " / " << c.received;

  std::string long_list(78, 'x');
  long_list += "|ABC";  // cut at 80 characters: the second text is just "A"
  EXPECT_EQ(first_match(long_list, 1, "A"), 1);
}

class UploaderScriptOnLine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    sio_set_device(0, ttyname(slave_));
    ASSERT_EQ(SioOpenPort(0, 6), 0);
    ASSERT_EQ(pipe(keys_), 0);
    sio_keyboard_open(keys_[0]);
    sio_set_break(false);
    windows_set_output(-1);
  }
  void TearDown() override {
    SioClosePort(0);
    sio_set_device(0, "");
    sio_keyboard_open(-1);
    close(keys_[0]);
    close(keys_[1]);
    if (master_ >= 0) close(master_);
    close(slave_);
  }
  std::string read_master(int wait_ms = 300) {
    std::string got;
    pollfd pfd{master_, POLLIN, 0};
    while (poll(&pfd, 1, wait_ms) > 0) {
      char buf[256];
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
      wait_ms = 50;
    }
    return got;
  }
  void send_master(std::string_view text) { ASSERT_EQ(write(master_, text.data(), text.size()), (ssize_t)text.size()); }

  int master_ = -1, slave_ = -1;
  int keys_[2] = {-1, -1};
};

TEST_F(UploaderScriptOnLine, SendTranslatesControlCodes) {
  EXPECT_EQ(script_send(0, 0, "AT!"), 1);
  EXPECT_EQ(read_master(), "AT\r");
  EXPECT_EQ(script_send(0, 0, "^M^["), 1);  // caret plus 192, kept to 8 bits, top bit cleared
  EXPECT_EQ(read_master(), "\r\x1b");
  EXPECT_EQ(script_send(0, 0, "\xC1"), 1);
  EXPECT_EQ(read_master(), "A");

  uint32_t start = SioTickCount();
  EXPECT_EQ(script_send(0, 0, "a b~c"), 1);  // the blank waits 4 ticks, the tilde 9
  EXPECT_GE(SioTickCount() - start, 13u);
  EXPECT_EQ(read_master(), "a b c");
}

TEST_F(UploaderScriptOnLine, SendStopsOnKey) {
  ASSERT_EQ(write(keys_[1], "x", 1), 1);
  EXPECT_EQ(script_send(0, 0, "ATDT 555!"), 0);
  EXPECT_EQ(read_master(100), "");
  EXPECT_TRUE(SioKeyAvailable());  // the key stays for the caller
  EXPECT_EQ(SioKeyFetch(), 'x');
}

TEST_F(UploaderScriptOnLine, AwaitFindsTextAndTimesOut) {
  send_master("noise\r\nconnect 19200\r\n");
  EXPECT_EQ(script_await(0, 20, 0, "BUSY|CONNECT"), '1');

  uint32_t start = SioTickCount();
  EXPECT_EQ(script_await(0, 4, 1, "OK"), 0);
  uint32_t waited = SioTickCount() - start;
  EXPECT_GE(waited, 4u);
  EXPECT_LE(waited, 6u);
}

TEST_F(UploaderScriptOnLine, AwaitEndsAtOnceOnKeyOrBreak) {
  ASSERT_EQ(write(keys_[1], "\x1b", 1), 1);
  uint32_t start = SioTickCount();
  EXPECT_EQ(script_await(0, 100, 1, "OK"), 0);
  EXPECT_LE(SioTickCount() - start, 2u);
  EXPECT_EQ(SioKeyFetch(), 27);

  sio_set_break(true);
  EXPECT_EQ(script_await(0, 100, 1, "OK"), 0);
  SioRxDiscard(0);  // also clears the break flag
  EXPECT_FALSE(SioBreakPending());
}

TEST_F(UploaderScriptOnLine, CarrierFollowsTheFarSide) {
  EXPECT_TRUE(SioCarrierPresent(0));
  send_master("last words");
  close(master_);
  master_ = -1;
  EXPECT_FALSE(SioCarrierPresent(0));
  // Nothing more comes, writes are dropped as a modem without carrier would,
  // and a wait still lasts its ticks without spinning on the dead line.
  EXPECT_EQ(SioPutc(0, 'x'), 0);
  uint32_t start = SioTickCount();
  while (SioGetc(0, 0) >= 0) {
  }
  EXPECT_EQ(SioGetc(0, 3), SIO_TIMEOUT);
  EXPECT_GE(SioTickCount() - start, 3u);
}

// A pseudo-terminal sends at the port's speed, through a queue as deep as a
// serial driver's, so a drain lasts as long as the bytes take on a real line.
TEST_F(UploaderScriptOnLine, DrainWaitsForTheLineAndKeepsEverything) {
  SioClosePort(0);
  ASSERT_EQ(SioOpenPort(0, 9), 0);  // 115,200 bit/s: 11,520 bytes a second
  std::string block(3000, 'z');
  for (char c : block) ASSERT_EQ(SioPutc(0, static_cast<uint8_t>(c)), 0);
  EXPECT_EQ(sio_drain(0, 1), SIO_TIMEOUT);  // 3,000 bytes need about 260 ms
  uint32_t start = SioTickCount();
  EXPECT_EQ(sio_drain(0, 40), 0);
  EXPECT_GE(SioTickCount() - start, 2u);
  EXPECT_EQ(read_master(), block);  // nothing written was discarded
}

TEST(UploaderSerialPort, ArgumentErrors) {
  EXPECT_EQ(SioSetIrqLine(0, 8), SIO_NO_SUCH_IRQ);
  EXPECT_EQ(SioSetIrqLine(4, 3), SIO_NO_SUCH_PORT);
  EXPECT_EQ(SioSetIrqLine(-1, 3), SIO_NO_SUCH_PORT);
  EXPECT_EQ(SioSetRxQueue(0, 13), SIO_BAD_BUFFER_SIZE);
  EXPECT_EQ(SioSetLine(0, 8, 0, 3), SIO_BAD_PARITY);
  EXPECT_EQ(SioSetLine(0, 0, 2, 3), SIO_BAD_STOP_BITS);
  EXPECT_EQ(SioSetLine(0, 0, 0, 4), SIO_BAD_WORD_LENGTH);
  EXPECT_EQ(SioOpenPort(0, 10), SIO_BAD_BAUD_RATE);
  EXPECT_EQ(SioDtrControl(0, 'S'), SIO_PORT_NOT_ENABLED);
  EXPECT_EQ(SioGetc(1, 0), SIO_PORT_NOT_ENABLED);
  sio_set_device(1, "/nonexistent/device");
  EXPECT_EQ(SioOpenPort(1, 6), SIO_BAD_UART);
  sio_set_device(1, "");
}

TEST(UploaderSerialPort, ErrorTexts) {
  EXPECT_EQ(sio_error_text(0), "No error.\r\n");
  EXPECT_EQ(sio_error_text(-5), "Expecting 'S', 'C', or 'R' as 2nd argument.\r\n");
  EXPECT_EQ(sio_error_text(-18), "ISR limit exceeded\r\n");
  EXPECT_EQ(sio_error_text(-19), "No such error code.\r\n");
  EXPECT_EQ(sio_error_text(3), "No such error code.\r\n");
}

}  // namespace
