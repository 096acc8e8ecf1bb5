/*
 * Tests dos_path, dos_path_in and dos_exists in a fresh scratch directory that each test makes
 * current. DOS names with backslashes, in any case, are matched component by component against
 * what exists. Components that are not found keep their spelling, and an exact spelling wins when
 * two spellings exist.
 */
#include "platform/dos_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// A scratch directory that becomes the current directory for one test.
class ScratchDir : public ::testing::Test {
 protected:
  // mkdtemp fills in the XXXXXX in place. The earlier directory comes from get_current_dir_name,
  // which allocates it, and TearDown changes back to it and frees it.
  void SetUp() override {
    char pattern[] = "/tmp/qm-path-XXXXXX";
    dir_ = mkdtemp(pattern);
    old_ = get_current_dir_name();
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(old_), 0);
    free(old_);
    // Removes the whole scratch tree, whatever the test created in it.
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
  }
  static void touch(const std::string& path) { std::ofstream(path) << "x"; }
  std::string dir_;
  char* old_ = nullptr;
};

TEST_F(ScratchDir, FindsEachComponentWithoutRegardToCase) {
  mkdir("SCR", 0755);
  touch("SCR/MAINSCR");
  mkdir("inv", 0755);
  touch("inv/qmart.cnt");

  struct Case { const char* name; const char* expect; };
  const Case cases[] = {
      {"SCR\\MAINSCR", "SCR/MAINSCR"},
      {"scr/mainscr", "SCR/MAINSCR"},
      {"Scr\\MainScr", "SCR/MAINSCR"},
      {"INV\\QMART.CNT", "inv/qmart.cnt"},
      {"C:\\INV\\QMART.CNT", "/INV/QMART.CNT"},  // drive letter dropped: absolute, not found
      {"INV\\\\QMART.CNT", "inv/qmart.cnt"},      // doubled separator
      {"./SCR/MAINSCR", "./SCR/MAINSCR"},
      {"", ""},
  };
  // An empty name gives an empty path, and a leading "./" is kept as written.
  for (const Case& c : cases) EXPECT_EQ(dos_path(c.name), c.expect) << c.name;
}

TEST_F(ScratchDir, NewNamesKeepTheirSpellingBelowExistingDirectories) {
  mkdir("inv", 0755);
  EXPECT_EQ(dos_path("INV\\INV_1.TXT"), "inv/INV_1.TXT");
  // Only existing entries are matched: NEWDIR does not exist, so it and everything below it stay
  // as typed.
  EXPECT_EQ(dos_path("NEWDIR\\Sub\\File"), "NEWDIR/Sub/File");
}

TEST_F(ScratchDir, ExactSpellingWinsWhenBothExist) {
  touch("qmart.dbf");
  touch("QMART.DBF");
  EXPECT_EQ(dos_path("QMART.DBF"), "QMART.DBF");
  EXPECT_EQ(dos_path("qmart.dbf"), "qmart.dbf");
  EXPECT_TRUE(dos_exists("Qmart.Dbf"));
  EXPECT_FALSE(dos_exists("QMART.NDX"));
}

TEST_F(ScratchDir, ResolvesInsideAnotherDirectory) {
  mkdir("Checks", 0755);
  touch("Checks/1005001A.DBF");
  EXPECT_EQ(dos_path_in(dir_ + "/CHECKS", "1005001a.dbf"), dir_ + "/Checks/1005001A.DBF");
  // A relative directory with a trailing backslash gives a relative result, with the directory's
  // case taken from disk.
  EXPECT_EQ(dos_path_in("checks\\", "1005001a.dbf"), "Checks/1005001A.DBF");
}

}  // namespace
