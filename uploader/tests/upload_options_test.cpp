// wiredrop's ZMODEM mode from its switch and its environment variable, taken
// out of the command line so the DOS arguments keep their places.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uploader/upload_options.h"

namespace {

// Holds what take_zmodem_option reported: whether it succeeded, the mode it chose, the arguments
// left behind, and its refusal text.
struct Result {
  bool ok;
  ZmodemMode mode;
  std::vector<std::string> args;
  std::string error;
};

// Builds a writable, null-terminated argv over the strings, as main would get it. argc is passed
// so the call can shrink it when it removes the switch, and only the first argc entries are read
// back afterwards.
Result take(std::vector<std::string> args, const char* environment) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(args.size());
  // The mode starts at standard, so the cases with neither switch nor variable show that the
  // default is left as it was.
  Result r{false, ZmodemMode::standard, {}, {}};
  r.ok = take_zmodem_option(argc, argv.data(), environment, r.mode, r.error);
  for (int i = 0; i < argc; ++i) r.args.emplace_back(argv[i]);
  // After the switch is removed, the slot at the new argc must still hold the terminating null
  // pointer.
  EXPECT_EQ(argv[argc], nullptr);
  return r;
}

TEST(UploadOptions, ModeFromSwitchOrEnvironment) {
  using Args = std::vector<std::string>;
  // Every successful case must reduce its arguments to exactly this list, wherever the switch
  // stood and whether its value was attached with "=" or given as the next argument.
  const Args dos = {"wiredrop", "/srv/qmart", "5", "1"};
  struct Case {
    Args args;
    const char* environment;
    ZmodemMode mode;
  } cases[] = {
      {dos, nullptr, ZmodemMode::standard},
      {dos, "", ZmodemMode::standard},
      {dos, "stream", ZmodemMode::stream},
      {dos, "STREAM-8K", ZmodemMode::stream_8k},
      {{"wiredrop", "--zmodem=stream", "/srv/qmart", "5", "1"}, nullptr, ZmodemMode::stream},
      {{"wiredrop", "/srv/qmart", "5", "1", "--zmodem", "stream-8k"}, nullptr, ZmodemMode::stream_8k},
      {{"wiredrop", "/srv/qmart", "--zmodem=standard", "5", "1"}, "stream", ZmodemMode::standard},
      {{"wiredrop", "--zmodem=stream", "/srv/qmart", "5", "1", "--zmodem=stream-8k"}, nullptr,
       ZmodemMode::stream_8k},
  };
  // The table shows that a switch beats the environment, that the last of two switches wins, and
  // that "STREAM-8K" is taken as stream-8k.
  for (const Case& c : cases) {
    Result r = take(c.args, c.environment);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.mode, c.mode) << c.args.size();
    EXPECT_EQ(r.args, dos);
  }
}

TEST(UploadOptions, RefusalsSayWhereAndWhat) {
  using Args = std::vector<std::string>;
  struct Case {
    Args args;
    const char* environment;
    std::string error;
  } cases[] = {
      {{"wiredrop", "--zmodem=fast", "d", "5"}, nullptr,
       "--zmodem=fast: the ZMODEM mode must be standard, stream or stream-8k."},
      {{"wiredrop", "d", "5", "--zmodem"}, nullptr,
       "--zmodem=: the ZMODEM mode must be standard, stream or stream-8k."},
      {{"wiredrop", "d", "5"}, "8k",
       "WIREDROP_ZMODEM=8k: the ZMODEM mode must be standard, stream or stream-8k."},
  };
  // A bare "--zmodem" at the end is reported as an empty "--zmodem=" value. A bad environment
  // value is reported under the variable's name.
  for (const Case& c : cases) {
    Result r = take(c.args, c.environment);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, c.error);
  }
  // Other arguments that begin with the switch's letters are left alone.
  Result r = take({"wiredrop", "--zmodemish", "5"}, nullptr);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.args, (Args{"wiredrop", "--zmodemish", "5"}));
}

}  // namespace
