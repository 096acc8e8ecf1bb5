/*
 * Checks which command lines info_request reads as a request for help or version, and the form of
 * the version line. Only the exact spellings --help, -h and --version count, they may follow other
 * arguments, and the first one found wins.
 */
#include "platform/program_info.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ProgramInfo, WhichArgumentsAskForHelpOrVersion) {
  struct Case {
    std::vector<const char*> argv;
    InfoRequest request;
  };
  const Case cases[] = {
      {{"qmart"}, InfoRequest::none},
      {{"qmart", "DOOR.SYS", "PORT:STD:0"}, InfoRequest::none},
      {{"2qmart", "INGRAM", "-5", "MAJORCAT"}, InfoRequest::none},  // a negative markup is no option
      {{"qmart", "--help"}, InfoRequest::help},
      {{"wiredrop", "-h"}, InfoRequest::help},
      {{"wiredrop", "/srv/bbs/qmart", "5", "--version"}, InfoRequest::version},
      {{"qmart", "--version", "--help"}, InfoRequest::version},  // the first one counts
      {{"qmart", "--helpme", "-help", "--Version", "-v"}, InfoRequest::none},
  };
  for (const Case& c : cases) {
    // argv.back() labels the case when it fails.
    EXPECT_EQ(info_request(static_cast<int>(c.argv.size()), c.argv.data()), c.request) << c.argv.back();
  }
}

TEST(ProgramInfo, VersionLineNamesProgramAndSuite) {
  EXPECT_EQ(version_line("wiredrop"), "wiredrop (Quillmart) " + std::string(quillmart_version()) + "\n");
  EXPECT_FALSE(quillmart_version().empty());
}

}  // namespace
