// The messages between a door and its consoles: how a stream of bytes is cut
// into messages, what breaks it, which key words a console may send, and
// the fields of INFO.
#include "door/console_protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/console_socket.h"

namespace {

// Collects what a reader yielded, plus whether it ended in the broken state.
struct Taken {
  std::vector<std::pair<ConsoleMessage, std::string>> messages;
  bool broken = false;
};

// Feeds bytes in slices of `piece` and drains every complete message after each slice. For
// example, 10 bytes in pieces of 3 go in as 3, 3, 3 and a last 1 through the std::min, so messages
// and headers straddle feeds. Broken is read once, at the end.
Taken read_all(const std::string& bytes, size_t longest, size_t piece) {
  ConsoleMessageReader reader(longest);
  Taken taken;
  for (size_t at = 0; at < bytes.size(); at += piece) {
    reader.feed(bytes.data() + at, std::min(piece, bytes.size() - at));
    ConsoleMessage type;
    std::string body;
    while (reader.next(type, body)) taken.messages.emplace_back(type, body);
  }
  taken.broken = reader.broken();
  return taken;
}

// In the length cases, the two bytes after the type read low byte first. "K\x01\x04" announces
// 0x0401 = 1025 bytes, one over the 1024 limit, so the reader breaks. "S\x00\x04" announces
// exactly 1024 and is accepted. A partial header or body yields nothing and is not broken.
TEST(ConsoleProtocol, StreamsCutIntoMessages) {
  const std::string hello = console_message(ConsoleMessage::hello, std::string("\x01W", 2));
  const std::string keys = console_message(ConsoleMessage::keys, console_keys_body({'a', 0x3D00}));
  const std::string done = console_message(ConsoleMessage::shell_done, "");
  struct Case {
    const char* what;
    std::string bytes;
    size_t longest;
    size_t messages;
    bool broken;
  } cases[] = {
      {"three messages", hello + keys + done, 1024, 3, false},
      {"a message cut short waits", hello + keys.substr(0, 4), 1024, 1, false},
      {"an unknown type", hello + std::string("Z\x01\x00x", 4) + done, 1024, 1, true},
      {"longer than allowed", std::string("K\x01\x04", 3) + std::string(1025, 'k'), 1024, 0, true},
      {"as long as allowed", std::string("S\x00\x04", 3) + std::string(1024, 's'), 1024, 1, false},
      {"a header alone", std::string("K\x02", 2), 1024, 0, false},
  };
  for (const Case& c : cases) {
    // The result must not depend on slicing: byte by byte, three at a time (cutting headers) and
    // all at once.
    for (size_t piece : {size_t{1}, size_t{3}, size_t{4096}}) {
      Taken t = read_all(c.bytes, c.longest, piece);
      EXPECT_EQ(t.messages.size(), c.messages) << c.what << " in pieces of " << piece;
      EXPECT_EQ(t.broken, c.broken) << c.what << " in pieces of " << piece;
    }
  }
  // Pieces of 2 again; the KEYS body must decode back to the same words it was built from.
  Taken t = read_all(hello + keys, 1024, 2);
  ASSERT_EQ(t.messages.size(), 2u);
  EXPECT_EQ(t.messages[1].first, ConsoleMessage::keys);
  EXPECT_EQ(console_keys_of(t.messages[1].second), (std::vector<uint16_t>{'a', 0x3D00}));
}

// Byte-sized characters, including 0xFF and 0x0100, are valid, and so is 0x3D00. Zero is invalid,
// and so is 0x3D01.
TEST(ConsoleProtocol, OnlyCharactersAndKeyWordsAreKeys) {
  struct Case {
    uint16_t key;
    bool valid;
  } cases[] = {{'a', true}, {0xFF, true}, {0x3D00, true}, {0, false}, {0x3D01, false}, {0x0100, true}};
  // The seven bytes pair up low byte first: 'a',0x00 gives 'a'; 0x01,0x3D gives 0x3D01, which is
  // invalid; 'b',0x00 gives 'b'; the lone 'z' is left over.
  for (const Case& c : cases) EXPECT_EQ(console_key_is_valid(c.key), c.valid) << std::hex << c.key;
  // An odd byte at the end and invalid words are left out.
  EXPECT_EQ(console_keys_of(std::string("a\x00\x01\x3d" "b\x00z", 7)), (std::vector<uint16_t>{'a', 'b'}));
}

// Line breaks inside a field, both LF and CR, come back as spaces, so each field stays on one line
// of the body.
TEST(ConsoleProtocol, InfoFieldsOnOneLineEach) {
  ConsoleInfo info{"3", "JOHN\nQ PUBLIC", "DOOR.SYS", "12", "at \"Enter\r Selection -\""};
  ConsoleInfo back = console_info_of(console_info_body(info));
  EXPECT_EQ(back.node, "3");
  EXPECT_EQ(back.caller, "JOHN Q PUBLIC");
  EXPECT_EQ(back.drop_file, "DOOR.SYS");
  EXPECT_EQ(back.minutes, "12");
  EXPECT_EQ(back.doing, "at \"Enter  Selection -\"");
  // Lines without "=" or with an empty key are skipped, so the later "node=4" is still found.
  EXPECT_EQ(console_info_of("nonsense\nnode=4\n=x\ncaller").node, "4");
}

// Blank or empty nodes map to "0", and "../x" keeps only "x", so the name never carries a path.
TEST(ConsoleSocket, NamesOfNodes) {
  struct Case {
    const char* node;
    const char* name;
  } cases[] = {{"3", "qmart-console-3.sock"}, {"12", "qmart-console-12.sock"}, {"     ", "qmart-console-0.sock"},
               {"", "qmart-console-0.sock"}, {"../x", "qmart-console-x.sock"}, {"A1", "qmart-console-A1.sock"}};
  for (const Case& c : cases) EXPECT_EQ(console_socket_name(c.node), c.name) << c.node;
  std::string node;
  EXPECT_TRUE(console_socket_node("qmart-console-12.sock", node));
  EXPECT_EQ(node, "12");
  // Parsing refuses an empty node, anything after ".sock", a slash in the node and unrelated file
  // names.
  for (const char* other : {"qmart-console-.sock", "qmart-console-1.sock.bak", "qmart-console-a/b.sock", "QMART.CNF"})
    EXPECT_FALSE(console_socket_node(other, node)) << other;
}

}  // namespace
