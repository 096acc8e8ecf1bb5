// Programs started without waiting: their end wakes a poll(), their status is
// collected once, and a program in a group of its own is ended together with
// whatever it started.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/child_process.h"

namespace {

bool group_alive(pid_t group) { return ::kill(-group, 0) == 0; }

TEST(ChildStart, EndWakesPollAndStatusIsCollectedOnce) {
  ChildProcess child = child_start({"sh", "-c", "exit 3"});
  ASSERT_GT(child.pid, 0);
  ASSERT_GE(child.exit_fd, 0);
  pollfd fd{child.exit_fd, POLLIN, 0};
  ASSERT_EQ(::poll(&fd, 1, 10000), 1);
  EXPECT_EQ(child_finished(child), 3);
  EXPECT_EQ(child.exit_fd, -1);
  EXPECT_EQ(child_finished(child), 3);  // the same answer, nothing waited for again
}

TEST(ChildStart, RunningChildHasNoStatusYet) {
  ChildProcess child = child_start({"sleep", "30"});
  ASSERT_GT(child.pid, 0);
  EXPECT_FALSE(child_finished(child).has_value());
  EXPECT_TRUE(child_signal_group(child, SIGKILL));
  EXPECT_EQ(child_finished(child, true), 128 + SIGKILL);
}

TEST(ChildStart, WhatCannotRunIsNotStarted) {
  std::string script = "/tmp/qm-not-executable-" + std::to_string(::getpid());
  std::ofstream(script) << "#!/bin/sh\nexit 0\n";
  ::chmod(script.c_str(), 0644);
  for (const std::string& program : {std::string("/nonexistent/program"), script, std::string("/tmp")}) {
    ChildProcess child = child_start({program});
    EXPECT_EQ(child.pid, -1) << program;
    EXPECT_EQ(run_child({program}), -1) << program;
  }
  ::unlink(script.c_str());
}

TEST(ChildStart, OwnGroupIsEndedWithEverythingItStarted) {
  ChildOptions options;
  options.own_process_group = true;
  // The shell waits for a second program it started in the background.
  ChildProcess child = child_start({"sh", "-c", "sleep 30 & wait"}, options);
  ASSERT_GT(child.pid, 0);
  EXPECT_EQ(::getpgid(child.pid), child.pid);
  EXPECT_TRUE(child_signal_group(child, SIGTERM));
  EXPECT_EQ(child_finished(child, true), 128 + SIGTERM);
  // The background sleep was in the group and got the signal too.
  for (int i = 0; i < 200 && group_alive(child.pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(group_alive(child.pid));
  EXPECT_FALSE(child_signal_group(child, 0));
}

}  // namespace
