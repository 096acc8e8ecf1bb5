/*
 * Tests temporary_path_for, temporary_owner and remove_dead_temporaries. Names must read back to
 * their writer's process number, or to 0 when they are not temporary names. In a scratch
 * directory, only the files of a dead writer and its directories that hold only files are removed.
 * Those of a live process, of this process, other names and symbolic links stay.
 */
#include "platform/temporary_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/binary_file.h"

namespace {

// The number of a process that has just ended.
pid_t dead_process() {
  // A child reaped by waitpid no longer exists, so its number counts as dead unless the system
  // gives it to a new process in the meantime.
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

class TemporaryFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qm-temporaries-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { ASSERT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0); }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  bool exists(const std::string& name) const { return ::access(path(name).c_str(), F_OK) == 0; }
  void make(const std::string& name) const { ASSERT_TRUE(write_binary_file(path(name), "x")); }

  std::string dir_;
};

TEST(TemporaryNames, TheWritersNumberIsReadBack) {
  EXPECT_EQ(temporary_path_for("INV/QMART.CNT"), "INV/QMART.CNT.new" + std::to_string(::getpid()));
  // For "X.new7.new8" the last marker is tried first, which gives 8. "A.new0123" fails because the
  // number starts with 0, and "A.new99999999999" fails because the digit count stops at ten,
  // leaving an eleventh digit.
  const struct {
    const char* name;
    pid_t owner;
  } cases[] = {
      {"QMART.CNT.new4711", 4711},
      {"A5012345.ZIP.new12.a1B2c3", 12},   // a library's own temporary file beside ours
      {"QMART.new99", 99},                 // a catalog's staging directory
      {"X.new7.new8", 8},
      {"QMART.CNT", 0},
      {"REPORT.new", 0},
      {"NOTES.newest", 0},
      {"A.new12x", 0},
      {"A.new0", 0},
      {"A.new0123", 0},
      {".new55", 0},
      {"A.new99999999999", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(temporary_owner(c.name), c.owner) << c.name;
}

TEST_F(TemporaryFiles, OnlyThoseOfDeadWritersAreRemoved) {
  const std::string dead = std::to_string(dead_process());
  // The parent process is alive for the whole test, so its number stands for a live writer.
  const std::string live = std::to_string(::getppid());
  const std::string mine = std::to_string(::getpid());
  make("QMART.CNT.new" + dead);
  make("A.ZIP.new" + dead + ".XyZ123");
  make("QMART.CNT.new" + live);
  make("QMART.CNT.new" + mine);
  make("QMART.CNT");
  make("REPORT.new");
  ASSERT_EQ(::mkdir(path("QMART.new" + dead).c_str(), 0755), 0);
  make("QMART.new" + dead + "/QMART.DBF");
  make("QMART.new" + dead + "/QMART.CAT");
  // A link that carries a dead writer's name and points outside the scratch directory.
  ASSERT_EQ(::symlink("/etc/passwd", path("LINK.new" + dead).c_str()), 0);

  // Three removals: the dead writer's file, its file with a library suffix, and its directory,
  // which counts once despite holding two files.
  EXPECT_EQ(remove_dead_temporaries(dir_), 3);
  EXPECT_FALSE(exists("QMART.CNT.new" + dead));
  EXPECT_FALSE(exists("A.ZIP.new" + dead + ".XyZ123"));
  EXPECT_FALSE(exists("QMART.new" + dead));
  EXPECT_TRUE(exists("LINK.new" + dead));  // a link is never followed or removed
  for (const std::string& kept : {"QMART.CNT.new" + live, "QMART.CNT.new" + mine, std::string("QMART.CNT"),
                                  std::string("REPORT.new")})
    EXPECT_TRUE(exists(kept)) << kept;
  // A missing directory cannot be opened and gives 0.
  EXPECT_EQ(remove_dead_temporaries(dir_ + "/missing"), 0);
}

TEST_F(TemporaryFiles, ADirectoryHoldingMoreThanFilesStays) {
  const std::string dead = std::to_string(dead_process());
  ASSERT_EQ(::mkdir(path("QMART.new" + dead).c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(path("QMART.new" + dead + "/inner").c_str(), 0755), 0);
  // The subdirectory inside keeps the dead writer's directory from being removed, so nothing is
  // counted.
  EXPECT_EQ(remove_dead_temporaries(dir_), 0);
  EXPECT_TRUE(exists("QMART.new" + dead + "/inner"));
}

}  // namespace
