// What the downloads hand to the transfer programs: the arguments of the DOS
// command tail, the real path of a file, and the picture names that stay
// inside PIC\.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "door/session.h"
#include "store/picture_file.h"
#include "store/transfer_program.h"

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

TEST(TransferProgram, ArgumentsAreTheDosCommandTailInUpperCaseHex) {
  struct Case { uint16_t base, irq; Args args; };
  const Case cases[] = {
      {0x3F8, 4, {"3F8,", "4", "/s/INV/INV_1.TXT"}},
      {0x2E8, 11, {"2E8,", "B", "/s/INV/INV_1.TXT"}},
      {0xFFFF, 15, {"FFFF,", "F", "/s/INV/INV_1.TXT"}},
      {0, 0, {"0,", "0", "/s/INV/INV_1.TXT"}},  // a line without a UART
  };
  for (const Case& c : cases) EXPECT_EQ(transfer_arguments(c.base, c.irq, "/s/INV/INV_1.TXT"), c.args) << c.base;
}

TEST(TransferProgram, BatchFileForEachChoiceOnly) {
  EXPECT_STREQ(transfer_batch_file(1), "QSZ.BAT");
  EXPECT_STREQ(transfer_batch_file(2), "QYZ.BAT");
  EXPECT_STREQ(transfer_batch_file(3), "QXZ.BAT");
  for (int other : {0, 4, -1, 65537}) EXPECT_EQ(transfer_batch_file(other), nullptr) << other;
}

class InStore : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qm-downloads-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = fs::canonical(pattern);
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  void touch(const std::string& name) {
    fs::create_directories(fs::path(name).parent_path().empty() ? "." : fs::path(name).parent_path());
    std::ofstream(name) << "x";
  }
  fs::path dir_, old_;
};

TEST_F(InStore, CommandFindsTheBatchFileWithoutRegardToCaseAndGivesRealPaths) {
  touch("qsz.bat");
  touch("inv/inv_1.txt");
  fs::create_directory_symlink(dir_ / "inv", dir_ / "LINKED");
  door_session.door_port_base = 0x2F8;
  door_session.door_port_irq = 3;
  EXPECT_EQ(transfer_command(1, "INV\\INV_1.TXT"),
            (Args{(dir_ / "qsz.bat").string(), "2F8,", "3", (dir_ / "inv/inv_1.txt").string()}));
  // A file reached through a link is named by where it is.
  EXPECT_EQ(transfer_command(1, "LINKED\\INV_1.TXT").back(), (dir_ / "inv/inv_1.txt").string());
  // Missing files keep their spelling, in the store's directory: a missing
  // batch file is never looked for on PATH.
  EXPECT_EQ(transfer_command(3, "INV\\QTE_1.TXT"),
            (Args{(dir_ / "QXZ.BAT").string(), "2F8,", "3", (dir_ / "inv/QTE_1.TXT").string()}));
  EXPECT_TRUE(transfer_command(4, "INV\\INV_1.TXT").empty());
  door_session.door_port_base = door_session.door_port_irq = 0;
}

TEST(PictureFile, NamesThatStayInsidePic) {
  struct Case { std::string gifname; std::optional<std::string> file; };
  const Case cases[] = {
      {"MONITOR.GIF", "PIC\\MONITOR.GIF"},
      {"monitor.gif", "PIC\\monitor.gif"},
      {"SUB\\A.GIF", "PIC\\SUB\\A.GIF"},
      {"SUB/A.GIF", "PIC\\SUB/A.GIF"},
      {"A..GIF", "PIC\\A..GIF"},  // dots inside a name are a name
      {"...", "PIC\\..."},
      {"", std::nullopt},
      {"..", std::nullopt},
      {".", std::nullopt},
      {"..\\QMART.CNF", std::nullopt},
      {"../DOOR.SYS", std::nullopt},
      {"SUB\\..\\..\\X", std::nullopt},
      {"SUB\\.\\A.GIF", std::nullopt},
      {"/etc/passwd", std::nullopt},
      {"\\ROOT.GIF", std::nullopt},
      {"SUB\\\\A.GIF", std::nullopt},
      {"SUB\\", std::nullopt},
      {"C:X.GIF", std::nullopt},
      {"C:\\X.GIF", std::nullopt},
      {std::string("A\0B", 3), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(picture_file(c.gifname), c.file) << c.gifname;
}

}  // namespace
