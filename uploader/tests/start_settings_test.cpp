// The command line's number of attempts, the settings' directories taken
// from the store, and the ZIP that must not outlive a run that did not send it.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "uploader/delivery_mark.h"
#include "uploader/unsent_zip.h"
#include "uploader/upload.h"

namespace {

TEST(UploaderStart, CallAttemptsAreAWholeNumberOfOneOrMore) {
  struct Case {
    const char* text;
    int attempts;
  } cases[] = {
      {"5", 5},     {" 3 ", 3},  {"007", 7},    {"999999999", 999999999},
      {"0", 0},     {"-3", 0},   {"abc", 0},    {"5x", 0},
      {"+5", 0},    {"", 0},     {"  ", 0},     {"1000000000", 0},  // more than the run could count
      {"3.5", 0},   {"0x10", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(call_attempts(c.text), c.attempts) << '"' << c.text << '"';
}

TEST(UploaderStart, RelativeDirectoriesAreTakenFromTheStore) {
  struct Case {
    const char* store;
    const char* directory;
    const char* expected;
  } cases[] = {
      {"/srv/bbs/qmart\\", "CHECKS\\", "/srv/bbs/qmart\\CHECKS\\"},
      {"/srv/bbs/qmart\\", "checks/sent", "/srv/bbs/qmart\\checks/sent"},
      {"store\\", "CHECKS\\", "store\\CHECKS\\"},              // a store named from where the run started
      {"/srv/bbs/qmart\\", "C:CHECKS\\", "/srv/bbs/qmart\\CHECKS\\"},  // drive-relative: the drive means nothing here
      {"/srv/bbs/qmart\\", "/var/qvd/", "/var/qvd/"},           // absolute stays
      {"/srv/bbs/qmart\\", "\\QVD\\", "\\QVD\\"},
      {"/srv/bbs/qmart\\", "C:\\PCB\\QVD\\", "C:\\PCB\\QVD\\"},
      {"/srv/bbs/qmart\\", "", ""},  // the store reads an empty one as the root, and so does the run
  };
  for (const auto& c : cases) EXPECT_EQ(in_store_directory(c.store, c.directory), c.expected) << c.directory;
}

// Runs `body` in a child process that then exits with status 1, as a failed
// run does; returns once the child has ended.
template <typename Body>
void in_a_run_that_fails(Body body) {
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    body();
    std::exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
}

TEST(UploaderStart, AZipThatDidNotGoUpIsRemovedAtTheExit) {
  char dir_template[] = "/tmp/qm-unsent-XXXXXX";
  std::string dir = ::mkdtemp(dir_template);
  std::string zip = dir + "/A5012345.ZIP";
  auto make_zip = [&] {
    FILE* f = std::fopen(zip.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("PK", f);
    std::fclose(f);
  };

  make_zip();
  in_a_run_that_fails([&] { remove_zip_at_exit_unless_sent(zip); });
  EXPECT_NE(::access(zip.c_str(), F_OK), 0) << "an unsent ZIP is removed";

  // The receiver confirmed it: the ZIP is what the batch is filed from.
  make_zip();
  in_a_run_that_fails([&] {
    remove_zip_at_exit_unless_sent(zip);
    DeliveryMark mark(zip);
    mark.write();
  });
  EXPECT_EQ(::access(zip.c_str(), F_OK), 0) << "a delivered ZIP stays";
  EXPECT_TRUE(delivery_marked(zip));

  remove_delivery_mark(zip);
  ::unlink(zip.c_str());
  ::rmdir(dir.c_str());
}

}  // namespace
