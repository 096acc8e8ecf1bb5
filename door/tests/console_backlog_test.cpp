// The backlog of one console: bounded whatever the door draws, screen
// changes giving way to a debt of the whole screen, notes never lost, and
// no message cut in half when the console starts reading again.
#include "door/console_backlog.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

class ConsoleBacklogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair_), 0);
    int small = 4096;  // a console's socket that fills quickly
    ::setsockopt(pair_[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  }
  void TearDown() override {
    ::close(pair_[0]);
    ::close(pair_[1]);
  }

  // Everything the console side can read now, as messages.
  std::vector<std::pair<ConsoleMessage, std::string>> console_reads() {
    char buf[65536];
    ssize_t n;
    while ((n = ::recv(pair_[1], buf, sizeof buf, MSG_DONTWAIT)) > 0) reader_.feed(buf, static_cast<size_t>(n));
    std::vector<std::pair<ConsoleMessage, std::string>> got;
    ConsoleMessage type;
    std::string body;
    while (reader_.next(type, body)) got.emplace_back(type, body);
    EXPECT_FALSE(reader_.broken());
    return got;
  }

  int pair_[2] = {-1, -1};
  ConsoleMessageReader reader_{kLongestConsoleMessage};
};

TEST_F(ConsoleBacklogTest, ScreenChangesGiveWayNotesStay) {
  ConsoleBacklog backlog(20000);
  backlog.add_note(ConsoleMessage::info, "node=3\n");
  std::string row(3000, 'r');
  for (int i = 0; i < 100; ++i) {
    backlog.add_screen(row);
    ASSERT_LE(backlog.bytes(), 20000u) << "after " << i << " drawings";
    if (i == 50) backlog.add_note(ConsoleMessage::shell, "");
  }
  EXPECT_TRUE(backlog.owes_screen());
  size_t owing = backlog.bytes();
  backlog.add_screen("x");  // nothing more while the whole screen is owed
  EXPECT_EQ(backlog.bytes(), owing);

  ASSERT_TRUE(backlog.send_some(pair_[0]));
  auto got = console_reads();
  while (!backlog.empty()) {
    ASSERT_TRUE(backlog.send_some(pair_[0]));
    auto more = console_reads();
    got.insert(got.end(), more.begin(), more.end());
  }
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got.front().first, ConsoleMessage::info);
  int notes = 0;
  for (auto& [type, body] : got) {
    if (type == ConsoleMessage::shell) ++notes;
    if (type == ConsoleMessage::screen) {
      EXPECT_EQ(body.find_first_not_of('r'), std::string::npos);
    }
  }
  EXPECT_EQ(notes, 1);

  backlog.add_whole_screen("the whole screen");
  EXPECT_FALSE(backlog.owes_screen());
  ASSERT_TRUE(backlog.send_some(pair_[0]));
  got = console_reads();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].second, "the whole screen");
}

TEST_F(ConsoleBacklogTest, AMessagePartlySentIsFinishedWhole) {
  ConsoleBacklog backlog(40000);
  std::string big(kLongestConsoleMessage, 'a');
  backlog.add_screen(big);
  ASSERT_TRUE(backlog.send_some(pair_[0]));  // the socket takes only part of it
  ASSERT_FALSE(backlog.empty());
  for (int i = 0; i < 10; ++i) backlog.add_screen(std::string(kLongestConsoleMessage, 'b'));
  EXPECT_TRUE(backlog.owes_screen());
  while (!backlog.empty()) {
    ASSERT_TRUE(backlog.send_some(pair_[0]));
    console_reads();
  }
  // The console read whole messages only: the reader never broke (checked
  // in console_reads) and holds no half message.
  EXPECT_EQ(reader_.waiting(), 0u);
}

TEST_F(ConsoleBacklogTest, AConsoleGoneIsAFailedSend) {
  ConsoleBacklog backlog;
  backlog.add_note(ConsoleMessage::bye, "done");
  ::close(pair_[1]);
  pair_[1] = ::dup(pair_[0]);  // keep TearDown's close harmless
  EXPECT_FALSE(backlog.send_some(pair_[0]) && backlog.send_some(pair_[0]));
}

}  // namespace
