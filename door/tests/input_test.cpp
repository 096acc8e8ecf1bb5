// Caller input through the port's receive path, with the caller's output
// captured from a pipe standing in for the line.
#include "door/input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "door/port.h"
#include "door/port_waits.h"
#include "door/session.h"
#include "door/session_time.h"
#include "door/watch.h"

namespace {

class InputTest : public ::testing::Test {
 protected:
  // The shared session, port, watch and input state are reset for each test. The large minute
  // allowance keeps the session clock from ending input. The non-blocking pipe's write end takes
  // the caller's output.
  void SetUp() override {
    door_session = DoorSession{};
    door_session.door_minutes_allowed = 1000;
    door_session.ansi = true;
    session_clock_start(door_session, local_time_now());
    door_port = PortState{};
    door_watch = WatchState{};
    input_reset();
    ASSERT_EQ(::pipe2(pipe_, O_NONBLOCK), 0);
    Line line;
    line.out_fd = pipe_[1];
    port_attach(line, false);
  }
  void TearDown() override {
    ::close(pipe_[0]);
    ::close(pipe_[1]);
  }

  // Bytes from the caller, as the line delivers them.
  void caller_types(const std::string& bytes) {
    // Each byte goes through port_take_byte one at a time, as the line would deliver it, so pause
    // and abort keys act at once.
    for (char c : bytes) port_take_byte(static_cast<uint8_t>(c));
  }
  // What the caller was sent since the last call.
  std::string caller_got() {
    // Queued output is first pushed to the pipe. The non-blocking read then stops when the pipe is
    // empty instead of waiting.
    port_pump_transmit();
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(pipe_[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    return out;
  }

  int pipe_[2] = {-1, -1};
};

// A maxlen of 5 keeps "abcde" and rings the bell once each for 'f' and 'g'. Backspace and DEL on
// an empty line echo nothing; each later one erases with "\b \b". Other control bytes are dropped
// silently, and high bytes are accepted.
TEST_F(InputTest, LineEditing) {
  struct Case {
    std::string typed;
    int16_t maxlen;
    std::string line;
    std::string echo;
  } cases[] = {
      {"abcdefg\r", 5, "abcde", "abcde\a\a"},
      {"\b\x7f" "ab\b\x7f" "c\r", 10, "c", "ab\b \b\b \bc"},
      {"\x01" "a\x1b\x0c" "b\r", 10, "ab", "ab"},
      {"x\xb0\xff\r", 10, "x\xb0\xff", "x\xb0\xff"},
      {"\r", 10, "", ""},
  };
  for (const Case& c : cases) {
    char buf[64];
    caller_types(c.typed);
    door_input(buf, c.maxlen);
    EXPECT_EQ(std::string(buf), c.line) << c.typed;
    EXPECT_EQ(caller_got(), c.echo) << c.typed;
  }
}

// A NUL followed by the scan byte ends the line. The scan byte 'H' (0x48) is stored in the high
// byte as 0x4800.
TEST_F(InputTest, CallersExtendedKeyEndsTheLine) {
  char buf[16];
  caller_types(std::string("ab\0H", 4));
  door_input(buf, 10);
  EXPECT_STREQ(buf, "ab");
  EXPECT_EQ(door_session.door_extended_key, 0x4800);

  caller_types(std::string("\0\x0eP", 3));  // 0x0E is skipped, the key stays pending
  door_input(buf, 10);
  EXPECT_EQ(door_session.door_extended_key, 0x5000);
}

// Each typed digit is echoed as the echo character, while the buffer keeps the real digits.
TEST_F(InputTest, EchoCharacterHidesTheTyping) {
  door_session.door_echo_char = 0xF9;
  char buf[32];
  caller_types("4111\r");
  door_input(buf, 20);
  EXPECT_STREQ(buf, "4111");
  EXPECT_EQ(caller_got(), "\xf9\xf9\xf9\xf9");
}

TEST_F(InputTest, ReturnsAtOnceWhenTheCallEnds) {
  door_session.door_exiting = 1;
  char buf[8];
  door_input(buf, 5);
  EXPECT_STREQ(buf, "");
}

// The line is upper-cased, then split on ';' and blanks. door_next_word returns 1 for each word,
// then 0 with an empty word and buffer, and keeps returning 0.
TEST_F(InputTest, CommandWordsAreSplitAndUsedUp) {
  caller_types("n;s 3\r");
  door_read_command();
  EXPECT_STREQ(door_session.door_input_buffer, "N;S 3");
  const char* expected[] = {"N", "S", "3"};
  for (const char* word : expected) {
    ASSERT_EQ(door_next_word(), 1);
    EXPECT_STREQ(door_session.door_word, word);
    EXPECT_NE(door_session.door_input_buffer[0], 0);  // still words: not empty
  }
  EXPECT_EQ(door_next_word(), 0);
  EXPECT_STREQ(door_session.door_word, "");
  EXPECT_EQ(door_session.door_input_buffer[0], 0);
  EXPECT_EQ(door_next_word(), 0);

  caller_types(" ; ;  \r");
  door_read_command();
  EXPECT_EQ(door_next_word(), 0);
  EXPECT_EQ(door_session.door_input_buffer[0], 0);

  caller_types("7\r");  // a new line starts from its beginning
  door_read_command();
  ASSERT_EQ(door_next_word(), 1);
  EXPECT_STREQ(door_session.door_word, "7");
}

TEST_F(InputTest, PressEnterErasesItsPrompt) {
  caller_types("x\r");
  door_press_enter();
  std::string got = caller_got();
  std::string prompt = " Press (Enter) to continue: ";
  std::string erase;
  // The prompt is 28 characters, so the loop adds 29 pairs of a blank and a two-column move back.
  // The typed "x" itself is not echoed.
  for (size_t i = 0; i <= prompt.size(); ++i) erase += " \x1b[2D";
  EXPECT_EQ(got, prompt + erase);
}

// Ctrl-S pauses output, and the next key only resumes it without being queued. After the receive
// pump, 'z' is the one byte received.
TEST_F(InputTest, CtrlSPausesAndTheResumingKeyIsNotInput) {
  caller_types("\x13");
  EXPECT_TRUE(door_port.xoff_paused);
  caller_types("q");
  EXPECT_FALSE(door_port.xoff_paused);
  port_pump_receive();  // a new batch: the next key counts again
  caller_types("z");
  EXPECT_EQ(port_received(), 1u);
  EXPECT_EQ(port_receive(), 'z');
}

TEST_F(InputTest, CtrlKAbortsQueuedOutputOnlyWithCheckingOn) {
  door_port.xoff_paused = true;  // hold the output in the queue
  port_send_string("queued text");
  caller_types("\x0b");
  EXPECT_TRUE(door_session.door_output_aborted);
  // All 11 bytes of "queued text" stay queued; door_check_abort still reports the abort.
  EXPECT_EQ(door_port.transmit.count(), 11u);  // checking off: nothing dropped
  EXPECT_EQ(door_check_abort(), 1);

  door_abort_enable();
  caller_types("\x0b");
  EXPECT_EQ(door_port.transmit.count(), 0u);
  door_port.xoff_paused = false;
  port_send_string("more");  // the write ends at once while aborted
  EXPECT_EQ(caller_got(), "");
  caller_types("a");  // any other byte clears the abort
  EXPECT_FALSE(door_session.door_output_aborted);
  door_abort_disable();
}

// With 2000 bytes and a receive queue of kReceiveQueueSize, the oldest bytes are dropped, so the
// final 'z' must survive. RTS is lowered while the queue is full and raised again once it has been
// drained.
TEST_F(InputTest, ReceiveQueueKeepsTheNewestBytes) {
  std::string flood(2000, 'a');
  flood.back() = 'z';
  caller_types(flood);
  EXPECT_EQ(port_received(), kReceiveQueueSize);
  EXPECT_TRUE(door_port.rts_lowered);
  std::string got;
  while (port_received()) got += static_cast<char>(port_receive());
  EXPECT_EQ(got.back(), 'z');
  EXPECT_FALSE(door_port.rts_lowered);
}

}  // namespace
