#include "door/local_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint16_t> keys_of(const std::string& bytes, bool flush = true) {
  LocalKeyDecoder d;
  d.feed(bytes.data(), bytes.size());
  std::vector<uint16_t> keys;
  while (uint16_t k = d.next_key()) keys.push_back(k);
  if (flush) {
    d.flush_pending();
    while (uint16_t k = d.next_key()) keys.push_back(k);
  }
  return keys;
}

TEST(LocalKeys, TerminalSequencesBecomePcKeyWords) {
  struct Case {
    const char* bytes;
    uint16_t key;
  } cases[] = {
      {"\x1b[A", KEY_UP},   {"\x1bOA", KEY_UP},    {"\x1b[B", KEY_DOWN}, {"\x1b[D", KEY_LEFT},
      {"\x1b[C", KEY_RIGHT}, {"\x1b[H", KEY_HOME}, {"\x1b[4~", KEY_END}, {"\x1b[5~", KEY_PGUP},
      {"\x1bOP", KEY_F1},   {"\x1bOR", KEY_F3},    {"\x1b[[C", KEY_F3},  {"\x1b[13~", KEY_F3},
      {"\x1b[15~", KEY_F5}, {"\x1b[18~", KEY_F7},  {"\x1b[19~", KEY_F8}, {"\x1b[20~", KEY_F9},
      {"\x1b[21~", KEY_F10}, {"\x1bh", KEY_ALT_H}, {"\x1bH", KEY_ALT_H}, {"\x1bn", KEY_ALT_N},
      {"\x1bx", KEY_ALT_X},
  };
  for (const Case& c : cases) EXPECT_EQ(keys_of(c.bytes), std::vector<uint16_t>{c.key}) << c.bytes + 1;
  EXPECT_EQ(KEY_F3, 0x3D00);
  EXPECT_EQ(KEY_F8, 0x4200);
  EXPECT_EQ(KEY_F10, 0x4400);
  EXPECT_EQ(KEY_ALT_H, 0x2300);
  EXPECT_EQ(KEY_ALT_N, 0x3100);
  EXPECT_EQ(KEY_ALT_X, 0x2D00);
}

TEST(LocalKeys, PlainKeysAndEscape) {
  EXPECT_EQ(keys_of("a1\r"), (std::vector<uint16_t>{'a', '1', '\r'}));
  EXPECT_EQ(keys_of("\xb0"), std::vector<uint16_t>{0xB0});
  EXPECT_EQ(keys_of("\x1b", false), std::vector<uint16_t>{});  // waits for the rest
  EXPECT_EQ(keys_of("\x1b"), std::vector<uint16_t>{27});        // then it is Escape
  EXPECT_EQ(keys_of("\x1b[A\x1b[B"), (std::vector<uint16_t>{KEY_UP, KEY_DOWN}));
  EXPECT_EQ(keys_of("\x1b[99~x"), std::vector<uint16_t>{'x'});  // unknown sequences vanish
}

TEST(LocalKeys, SequenceSplitAcrossReads) {
  LocalKeyDecoder d;
  d.feed("\x1b[", 2);
  EXPECT_EQ(d.next_key(), 0);
  d.feed("1", 1);
  EXPECT_EQ(d.next_key(), 0);
  d.feed("9~", 2);
  EXPECT_EQ(d.next_key(), KEY_F8);
}

}  // namespace
