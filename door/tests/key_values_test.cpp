// Keys and lines as values: what a key poll hands back for the caller's
// bytes and the sysop's keys (a terminal on a pseudo-terminal standing in
// for the local keyboard), what a line input returns, and when the answer
// line still holds stacked words.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "door/events.h"
#include "door/input.h"
#include "door/key_poll.h"
#include "door/local_console.h"
#include "door/local_keys.h"
#include "door/port.h"
#include "door/session.h"
#include "door/session_time.h"
#include "door/watch.h"

namespace {

class KeyValuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    door_session = DoorSession{};
    door_session.door_minutes_allowed = 1000;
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
    local_console_close();
    if (keyboard_ >= 0) ::close(keyboard_);
    ::close(pipe_[0]);
    ::close(pipe_[1]);
  }

  void caller_types(const std::string& bytes) {
    for (char c : bytes) port_take_byte(static_cast<uint8_t>(c));
  }

  // A terminal as the sysop's keyboard; what the console draws is read
  // away so that it never fills.
  void open_keyboard() {
    int console = -1;
    ASSERT_EQ(::openpty(&keyboard_, &console, nullptr, nullptr, nullptr), 0);
    ::fcntl(keyboard_, F_SETFL, O_NONBLOCK);
    ASSERT_TRUE(local_console_open(console));
    discard_drawing();
  }
  void sysop_types(const std::string& bytes) {
    ASSERT_EQ(::write(keyboard_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void discard_drawing() {
    char buf[4096];
    while (::read(keyboard_, buf, sizeof buf) > 0) {
    }
  }

  // The next key that is not "nothing", waiting up to a second for the
  // terminal to deliver it.
  DoorKey next_key() {
    for (int i = 0; i < 100; ++i) {
      DoorKey key = door_inkey();
      if (!key.none()) return key;
      door_service(10);
      discard_drawing();
    }
    return {};
  }

  int pipe_[2] = {-1, -1};
  int keyboard_ = -1;
};

TEST_F(KeyValuesTest, CallersBytesBecomeKeys) {
  struct Case {
    std::string bytes;
    std::vector<DoorKey> polls;  // one per poll, "nothing" included
  } cases[] = {
      {"a", {{'a', 0}, {}}},
      {"\xb0", {{0xB0, 0}}},
      {std::string("\0H", 2), {{}, {13, 0x4800}, {}}},
      {std::string("\0\x0e\x0eP", 4), {{}, {}, {}, {13, 0x5000}}},
      {"\r", {{13, 0}}},
      {"\x0b", {{}}},  // Ctrl-K is a signal to the port, not a key
  };
  for (const Case& c : cases) {
    input_reset();
    caller_types(c.bytes);
    for (size_t i = 0; i < c.polls.size(); ++i) {
      DoorKey key = door_inkey();
      EXPECT_EQ(key, c.polls[i]) << "poll " << i << " of " << testing::PrintToString(c.bytes);
      EXPECT_EQ(door_session.door_extended_key, key.extended);
    }
  }
}

TEST_F(KeyValuesTest, WhatAKeyMeansToALine) {
  struct Case {
    DoorKey key;
    bool none, enter, ends_line;
  } cases[] = {
      {{}, true, false, false},
      {{'a', 0}, false, false, false},
      {{13, 0}, false, true, true},
      {{13, 0x4800}, false, true, true},  // a caller's extended key
      {{0, 0x4800}, false, false, true},  // a local extended key
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.key.none(), c.none) << int(c.key.character) << "/" << c.key.extended;
    EXPECT_EQ(c.key.is_enter(), c.enter) << int(c.key.character) << "/" << c.key.extended;
    EXPECT_EQ(c.key.ends_line(), c.ends_line) << int(c.key.character) << "/" << c.key.extended;
  }
}

TEST_F(KeyValuesTest, LinesComeBackWithHowTheyEnded) {
  struct Case {
    std::string typed;
    bool command;  // door_read_command rather than door_input
    std::string text;
    uint16_t extended;
  } cases[] = {
      {"abc\r", false, "abc", 0},
      {"abc\r", true, "ABC", 0},
      {std::string("ab\0H", 4), false, "ab", 0x4800},
      {std::string("n;s\0P", 5), true, "N;S", 0x5000},
      {"\r", true, "", 0},
  };
  for (const Case& c : cases) {
    char buf[32];
    caller_types(c.typed);
    TypedLine line = c.command ? door_read_command() : door_input(buf, 20);
    EXPECT_EQ(line.text, c.text) << testing::PrintToString(c.typed);
    EXPECT_EQ(line.extended_key, c.extended) << testing::PrintToString(c.typed);
    EXPECT_EQ(line.blank(), c.text.empty() && c.extended == 0) << testing::PrintToString(c.typed);
    if (c.command) {
      EXPECT_EQ(std::string(door_session.door_input_buffer), c.text);
    }
  }
}

TEST_F(KeyValuesTest, ALineCutShortByTheEndOfTheCall) {
  caller_types("ab");
  door_session.door_exiting = 1;
  char buf[8];
  TypedLine line = door_input(buf, 5);
  EXPECT_EQ(line.extended_key, 0);
  EXPECT_EQ(line.text, std::string(buf));
}

TEST_F(KeyValuesTest, TheSysopsKeyboard) {
  open_keyboard();
  sysop_types("x");
  EXPECT_EQ(next_key(), (DoorKey{'x', 0}));
  sysop_types("\x1b[A");
  DoorKey up = next_key();
  EXPECT_EQ(up, (DoorKey{0, KEY_UP}));
  EXPECT_EQ(door_session.door_extended_key, KEY_UP);

  // A local cursor key ends a typed line but is no Enter at the pause.
  sysop_types("ab\x1b[B");
  char buf[16];
  TypedLine line = door_input(buf, 10);
  EXPECT_EQ(line.text, "ab");
  EXPECT_EQ(line.extended_key, KEY_DOWN);

  sysop_types("\x1b[A\rz");
  door_press_enter();
  EXPECT_EQ(next_key(), (DoorKey{'z', 0}));
}

TEST_F(KeyValuesTest, WordsLeftInTheAnswerLine) {
  caller_types("7;3\r");
  door_read_command();
  EXPECT_TRUE(door_words_left());
  ASSERT_EQ(door_next_word(), 1);
  EXPECT_STREQ(door_session.door_word, "7");
  EXPECT_TRUE(door_words_left());
  ASSERT_EQ(door_next_word(), 1);
  EXPECT_STREQ(door_session.door_word, "3");
  EXPECT_TRUE(door_words_left());  // not known to be used up until a take finds nothing
  EXPECT_EQ(door_next_word(), 0);
  EXPECT_FALSE(door_words_left());

  // An answer a routine leaves behind after its own input is taken next.
  caller_types("1\r");
  door_read_command();
  set_text(door_session.door_input_buffer, "A");
  EXPECT_TRUE(door_words_left());
  ASSERT_EQ(door_next_word(), 1);
  EXPECT_STREQ(door_session.door_word, "A");

  // An emptied line and a blank one hold nothing.
  door_session.door_input_buffer[0] = 0;
  EXPECT_FALSE(door_words_left());
  caller_types(" ; \r");
  door_read_command();
  EXPECT_EQ(door_next_word(), 0);
  EXPECT_FALSE(door_words_left());
}

}  // namespace
