// The telnet protocol of socket lines: what reaches the door of the caller's
// bytes, what the door answers, and the wire form of the door's output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/telnet_codec.h"

using namespace std::string_literals;

namespace {

// Telnet command bytes (IAC, WILL, WONT, DO, DONT, SB, SE) and option codes (ECHO, SGA, BINARY,
// TTYPE, NAWS). BINARY is a NUL, so it needs the s literal to keep its length of 1.
const std::string IAC = "\xff";
const std::string WILL = "\xfb", WONT = "\xfc", DO = "\xfd", DONT = "\xfe";
const std::string SB = "\xfa", SE = "\xf0";
const std::string ECHO = "\x01", SGA = "\x03", BINARY = "\x00"s, TTYPE = "\x18", NAWS = "\x1f";

// Decodes the pieces one after the other, as separate reads would bring them.
std::string decode(TelnetCodec& codec, const std::vector<std::string>& pieces) {
  // One codec serves every piece, so a sequence split between pieces must be finished from the
  // state the codec kept.
  std::string out;
  for (const auto& piece : pieces) codec.decode(piece.data(), piece.size(), out);
  return out;
}

// Hands back what the codec queued for the peer and empties the queue, so each check sees only the
// answer to its own input.
std::string take_control(TelnetCodec& codec) {
  std::string sent = codec.control();
  codec.control().clear();
  return sent;
}

struct InputCase {
  const char* what;
  std::vector<std::string> pieces;
  std::string keys;
};

TEST(TelnetCodec, CallersBytesComeOutClean) {
  // CR NUL and CR LF each become one CR, even when split between reads. In CR CR LF, the first CR
  // stays and the second CR eats the LF, so two Enters result. A lone LF or NUL passes. Commands,
  // negotiations and subnegotiations yield nothing, even with IAC IAC inside one. A trailing IAC
  // yields nothing until its next byte arrives.
  const InputCase cases[] = {
      {"plain text", {"8\r"}, "8\r"},
      {"IAC IAC is one 0xFF byte", {"a" + IAC + IAC + "b"}, "a\xff" "b"},
      {"IAC IAC split between reads", {"a" + IAC, IAC + "b"}, "a\xff" "b"},
      {"CR NUL is one CR", {"1\r\0"s "2"}, "1\r2"},
      {"CR LF is one CR", {"1\r\n2"}, "1\r2"},
      {"CR and its NUL in two reads", {"1\r", "\0"s "2"}, "1\r2"},
      {"CR CR stays two Enters", {"\r\r\n"}, "\r\r"},
      {"a lone LF or NUL is the caller's", {"\n\0"s "x"}, "\n\0x"s},
      {"commands dropped", {"a" + IAC + "\xf1" + IAC + "\xf9" + IAC + "\xf4" "b"}, "ab"},
      {"negotiation dropped, even split", {"a" + IAC, DO, TTYPE + "b"}, "ab"},
      {"subnegotiation dropped", {"a" + IAC + SB + TTYPE + "\0xterm"s + IAC + SE + "b"}, "ab"},
      {"IAC IAC inside a subnegotiation", {"a" + IAC + SB + NAWS + IAC + IAC + "\0\x19"s + IAC + SE + "b"}, "ab"},
      {"a truncated IAC at the end waits", {"ab" + IAC}, "ab"},
      {"a stray byte after IAC in a subnegotiation", {IAC + SB + ECHO + "xy" + IAC + "Aq"}, "q"},
  };
  for (const auto& c : cases) {
    TelnetCodec codec(TelnetStart::AGREED);
    EXPECT_EQ(decode(codec, c.pieces), c.keys) << c.what;
  }
}

TEST(TelnetCodec, SubnegotiationThatNeverEndsSwallowsNoKeysAfterItsEnd) {
  // Longer than libtelnet keeps: its tail is not taken for keys.
  TelnetCodec codec(TelnetStart::AGREED);
  // 40000 bytes of subnegotiation data with no end; the next read of 5000 bytes still counts as
  // inside it.
  std::string endless = IAC + SB + TTYPE + std::string(40000, 'x');
  EXPECT_EQ(decode(codec, {endless, std::string(5000, 'y')}), "");
  // Only IAC SE ends the subnegotiation, and the keys after it come through.
  EXPECT_EQ(decode(codec, {IAC + SE + "menu"}), "menu");
}

TEST(TelnetCodec, StartsCharacterModeOrRepeatsNothing) {
  TelnetCodec door(TelnetStart::NEGOTIATE);
  // A door that negotiates offers ECHO, SGA and BINARY and asks the client for BINARY, in that
  // order. Behind a BBS that already agreed, nothing is sent and binary output is on from the
  // start.
  EXPECT_EQ(take_control(door), IAC + WILL + ECHO + IAC + WILL + SGA + IAC + WILL + BINARY + IAC + DO + BINARY);
  TelnetCodec behind_bbs(TelnetStart::AGREED);
  EXPECT_EQ(take_control(behind_bbs), "");
  EXPECT_TRUE(behind_bbs.binary_out());
}

struct Exchange {
  std::string peer;    // what the caller's client sends
  std::string answer;  // what the door sends back
};

struct NegotiationCase {
  const char* what;
  TelnetStart start;
  std::vector<Exchange> exchanges;
};

TEST(TelnetCodec, AnswersWithoutLooping) {
  const NegotiationCase cases[] = {
      {"the client agrees to what the door asked: no further word",
       TelnetStart::NEGOTIATE,
       {{IAC + DO + ECHO + IAC + DO + SGA + IAC + DO + BINARY + IAC + WILL + BINARY, ""}}},
      {"requests the BBS already answered get no answer",
       TelnetStart::AGREED,
       {{IAC + DO + ECHO + IAC + DO + BINARY + IAC + WILL + BINARY + IAC + WILL + SGA, ""}}},
      {"unknown options are refused, each time they are asked",
       TelnetStart::AGREED,
       {{IAC + DO + TTYPE, IAC + WONT + TTYPE},
        {IAC + WILL + NAWS, IAC + DONT + NAWS},
        {IAC + DO + TTYPE, IAC + WONT + TTYPE}}},
      {"refusals of refused options are not answered",
       TelnetStart::AGREED,
       {{IAC + WONT + TTYPE + IAC + DONT + NAWS, ""}}},
      {"the client may not echo for the door",
       TelnetStart::AGREED,
       {{IAC + WILL + ECHO, IAC + DONT + ECHO}, {IAC + WONT + ECHO, ""}}},
      {"echo switched off is acknowledged once, then on again",
       TelnetStart::AGREED,
       {{IAC + DONT + ECHO, IAC + WONT + ECHO}, {IAC + DONT + ECHO, ""}, {IAC + DO + ECHO, IAC + WILL + ECHO}}},
  };
  for (const auto& c : cases) {
    TelnetCodec codec(c.start);
    // Drops the opening requests, so only the answers to the peer's bytes are compared.
    take_control(codec);
    for (const auto& e : c.exchanges) {
      EXPECT_EQ(decode(codec, {e.peer}), "") << c.what;
      EXPECT_EQ(take_control(codec), e.answer) << c.what;
    }
  }
}

TEST(TelnetCodec, FloodOfRequestsKeepsItsAnswersBounded) {
  TelnetCodec codec(TelnetStart::AGREED);
  std::string flood;
  // 20000 DO requests for option codes 100 to 199, each one to be refused. The queued refusals
  // stop at kControlLimit but are not empty, and the keys after the flood still come out.
  for (int i = 0; i < 20000; ++i) flood += IAC + DO + static_cast<char>(100 + i % 100);
  EXPECT_EQ(decode(codec, {flood + "ok"}), "ok");
  EXPECT_LE(codec.control().size(), TelnetCodec::kControlLimit);
  EXPECT_GT(codec.control().size(), 0u);
}

TEST(TelnetCodec, FloodOfIacBytesIsTheCallersData) {
  TelnetCodec codec(TelnetStart::AGREED);
  std::string flood;
  // 100000 wire bytes decode to 50000 bytes of 0xFF.
  for (int i = 0; i < 50000; ++i) flood += IAC + IAC;
  EXPECT_EQ(decode(codec, {flood}), std::string(50000, '\xff'));
}

struct OutputCase {
  const char* what;
  bool binary;
  std::string bytes, wire;
};

TEST(TelnetCodec, DoorsBytesOnTheWire) {
  // 0xFF is always doubled. In binary, CR goes out as it is. In text, a CR before LF stays as it
  // is, and any other CR, even the last byte, gets a NUL after it.
  const OutputCase cases[] = {
      {"0xFF doubled", true, "a\xff" "b\xff\xff", "a\xff\xff" "b\xff\xff\xff\xff"},
      {"binary: CR as it is", true, "\r\n\rx\r", "\r\n\rx\r"},
      {"text: CR LF as it is, a bare CR with NUL", false, "\r\n\rx\r", "\r\n\r\0x\r\0"s},
      {"NUL and LF as they are", false, "\0\n"s, "\0\n"s},
  };
  for (const auto& c : cases) {
    TelnetCodec codec(c.binary ? TelnetStart::AGREED : TelnetStart::NEGOTIATE);
    std::string wire;
    codec.encode(c.bytes.data(), c.bytes.size(), wire);
    EXPECT_EQ(wire, c.wire) << c.what;
    std::string rest;
    // With the whole wire sent, every door byte counts as done and no escape byte is left owed.
    EXPECT_EQ(codec.bytes_done(c.bytes.data(), c.bytes.size(), wire.size(), rest), c.bytes.size()) << c.what;
    EXPECT_EQ(rest, "") << c.what;
  }
}

TEST(TelnetCodec, WriteStoppingInsideAnEscapeKeepsItsRest) {
  TelnetCodec codec(TelnetStart::NEGOTIATE);  // text mode: CR NUL too
  const std::string bytes = "a\xff" "b\rc";   // wire: a FF FF b CR NUL c
  struct Stop {
    size_t wire_sent, done;
    std::string rest;
  };
  // Wire bytes a FF FF b CR NUL c, 7 in all. After 2 wire bytes, a and the 0xFF count as done but
  // the second FF is still owed in rest. After 5, the CR is done and its NUL is owed. After 3 or 6
  // the escape is complete and nothing is owed.
  const Stop stops[] = {{0, 0, ""}, {1, 1, ""}, {2, 2, "\xff"}, {3, 2, ""}, {4, 3, ""},
                        {5, 4, "\0"s}, {6, 4, ""}, {7, 5, ""}};
  for (const auto& stop : stops) {
    std::string rest;
    EXPECT_EQ(codec.bytes_done(bytes.data(), bytes.size(), stop.wire_sent, rest), stop.done) << stop.wire_sent;
    EXPECT_EQ(rest, stop.rest) << stop.wire_sent;
  }
}

// A transfer's bytes from the caller (a ZMODEM receiver's answers) are data:
// in binary only IAC IAC is decoded; outside binary CR NUL is a lone CR and CR
// LF stays two bytes.  Keys again once the transfer is over.
TEST(TelnetCodec, TransferBytesPassAsTheyAre) {
  struct Case {
    const char* what;
    bool binary;
    std::string wire, data;
  };
  // Binary keeps CR LF and CR NUL as they are and undoes only IAC IAC. Text turns CR NUL into a
  // lone CR but keeps CR LF as two bytes.
  const Case cases[] = {
      {"binary: CR LF and CR NUL stay", true, "a\r\n\r\0b"s + IAC + IAC, "a\r\n\r\0b\xff"s},
      {"text: CR NUL is one CR, CR LF stays", false, "\r\0\r\n"s, "\r\r\n"},
  };
  for (const auto& c : cases) {
    TelnetCodec codec(c.binary ? TelnetStart::AGREED : TelnetStart::NEGOTIATE);
    EXPECT_EQ(codec.binary_in(), c.binary) << c.what;
    codec.set_transfer(true);
    EXPECT_EQ(decode(codec, {c.wire}), c.data) << c.what;
  }
  // In transfer mode CR LF stays two bytes; once transfer ends, CR LF is one CR again.
  TelnetCodec codec(TelnetStart::AGREED);
  codec.set_transfer(true);
  EXPECT_EQ(decode(codec, {"\r\n"}), "\r\n");
  codec.set_transfer(false);
  EXPECT_EQ(decode(codec, {"\r\n"}), "\r");
}

TEST(TelnetCodec, BinaryFollowsTheClientsAnswer) {
  // binary_out follows the client's DO and DONT BINARY, and binary_in follows its WILL and WONT,
  // each starting off for a door that negotiates.
  TelnetCodec codec(TelnetStart::NEGOTIATE);
  EXPECT_FALSE(codec.binary_out());
  decode(codec, {IAC + DO + BINARY});
  EXPECT_TRUE(codec.binary_out());
  decode(codec, {IAC + DONT + BINARY});
  EXPECT_FALSE(codec.binary_out());
  EXPECT_FALSE(codec.binary_in());
  decode(codec, {IAC + WILL + BINARY});
  EXPECT_TRUE(codec.binary_in());
  decode(codec, {IAC + WONT + BINARY});
  EXPECT_FALSE(codec.binary_in());
}

}  // namespace
