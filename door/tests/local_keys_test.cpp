/*
 * Feeds terminal byte strings to a LocalKeyDecoder and checks the 16-bit key words it hands back.
 * Plain characters come back as their byte value, while cursor, editing, function and Alt keys
 * come back as a code in the high byte with a zero low byte, and the KEY_ constants are fixed to
 * those numbers. Bytes go in through feed and keys come out of next_key until it returns 0.
 * flush_pending settles a sequence still waiting for bytes, so a lone ESC becomes Escape only
 * after a flush. Other cases cover sequences split across reads, UTF-8 mapped to CP437, the
 * function_key and alt_letter_key helpers, and the limit on keys held back.
 */
#include "door/local_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Decodes a whole string in one feed. With flush false, a trailing partial sequence stays pending,
// which is how the lone-ESC case shows that the decoder waits rather than guessing.
std::vector<uint16_t> keys_of(const std::string& bytes, bool flush = true) {
  LocalKeyDecoder d;
  d.feed(bytes.data(), bytes.size());
  std::vector<uint16_t> keys;
  while (uint16_t k = d.next_key()) keys.push_back(k);
  // The flush runs only after the queue is drained, and the loop then drains again to collect
  // whatever the flush released.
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
  // Each sequence must yield exactly one key. The failure message skips the leading ESC byte so it
  // stays readable.
  for (const Case& c : cases) EXPECT_EQ(keys_of(c.bytes), std::vector<uint16_t>{c.key}) << c.bytes + 1;
  // The numbers are pinned as well. F3 is 0x3D00 and each following F key adds 0x100, so F8 is
  // 0x4200 and F10 is 0x4400.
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
  // Without a flush a bare ESC could still begin a sequence, so nothing comes out. After the flush
  // the same byte is the Escape key, 27.
  EXPECT_EQ(keys_of("\x1b", false), std::vector<uint16_t>{});  // waits for the rest
  EXPECT_EQ(keys_of("\x1b"), std::vector<uint16_t>{27});        // then it is Escape
  EXPECT_EQ(keys_of("\x1b[A\x1b[B"), (std::vector<uint16_t>{KEY_UP, KEY_DOWN}));
  // A complete but unrecognised sequence is consumed whole, so only the following 'x' survives.
  EXPECT_EQ(keys_of("\x1b[99~x"), std::vector<uint16_t>{'x'});  // unknown sequences vanish
}

// The bytes of one sequence may arrive in separate feeds. next_key reports 0 until the final '~'
// completes ESC [ 19 ~, which is F8.
TEST(LocalKeys, SequenceSplitAcrossReads) {
  LocalKeyDecoder d;
  d.feed("\x1b[", 2);
  EXPECT_EQ(d.next_key(), 0);
  d.feed("1", 1);
  EXPECT_EQ(d.next_key(), 0);
  d.feed("9~", 2);
  EXPECT_EQ(d.next_key(), KEY_F8);
}

// What each kind of terminal sends for the keys the door knows, fed at once
// and a byte at a time (a sequence split across reads).
TEST(LocalKeys, SequencesOfEachTerminal) {
  struct Case {
    const char* terminal;
    std::string bytes;
    std::vector<uint16_t> keys;
  };
  const Case cases[] = {
      // xterm, VTE, Konsole
      {"xterm", "\x1bOP", {KEY_F1}},
      {"xterm", "\x1bOS", {KEY_F4}},
      {"xterm", "\x1b[15~", {KEY_F5}},
      {"xterm", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10}},
      {"xterm", "\x1b[23~\x1b[24~", {KEY_F11, KEY_F12}},
      {"xterm Shift-F1", "\x1b[1;2P", {0x5400}},
      {"xterm Ctrl-F3", "\x1b[1;5R", {0x6000}},
      {"xterm Alt-F5", "\x1b[15;3~", {0x6C00}},
      {"xterm Shift-F8 is no F8", "\x1b[19;2~", {0x5B00}},
      {"xterm Alt-F12", "\x1b[24;3~", {0x8C00}},
      {"xterm arrows", "\x1b[A\x1bOB\x1b[C\x1bOD", {KEY_UP, KEY_DOWN, KEY_RIGHT, KEY_LEFT}},
      {"xterm Ctrl-Left, Alt-Up", "\x1b[1;5D\x1b[1;3A", {0x7300, 0x9800}},
      {"xterm editing keys", "\x1b[H\x1bOF\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
       {KEY_HOME, KEY_END, KEY_INS, KEY_DEL, KEY_PGUP, KEY_PGDN}},
      {"xterm Shift-Tab", "\x1b[Z", {KEY_SHIFT_TAB}},
      {"xterm Alt keys", "\x1bh\x1bH\x1bn\x1bx\x1b" "3", {KEY_ALT_H, KEY_ALT_H, KEY_ALT_N, KEY_ALT_X, 0x7A00}},
      {"xterm modifyOtherKeys Alt-h", "\x1b[27;3;104~", {KEY_ALT_H}},
      {"xterm modifyOtherKeys Ctrl-a", "\x1b[27;5;97~", {1}},
      {"CSI u Alt-n, Alt-x with its shifted key", "\x1b[110;3u\x1b[120:88;3u", {KEY_ALT_N, KEY_ALT_X}},
      {"CSI u Escape and a plain letter", "\x1b[27u\x1b[97u", {27, 'a'}},
      {"xterm Meta as Alt", "\x1b[1;9Q", {0x6900}},
      // Linux console
      {"linux F1-F5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5}},
      {"linux F8-F10", "\x1b[19~\x1b[20~\x1b[21~", {KEY_F8, KEY_F9, KEY_F10}},
      {"linux Home, End", "\x1b[1~\x1b[4~", {KEY_HOME, KEY_END}},
      {"linux Alt-F3 after ESC", "\x1b\x1b[[C", {0x6A00}},
      // VT220 and rxvt
      {"vt220 PF keys", "\x1bOP\x1bOR", {KEY_F1, KEY_F3}},
      {"vt220 8-bit CSI and SS3", "\x9b" "19~\x8fR", {KEY_F8, KEY_F3}},
      {"vt220 keypad", "\x1bOM\x1bOp\x1bOy\x1bOm", {'\r', '0', '9', '-'}},
      {"rxvt F1-F5", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", {KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5}},
      {"rxvt Home, End", "\x1b[7~\x1b[8~", {KEY_HOME, KEY_END}},
      {"rxvt Ctrl-F8, Shift-Ins, Ctrl-Home", "\x1b[19^\x1b[2$\x1b[7^", {0x6500, KEY_INS, 0x7700}},
      {"rxvt Alt-F5", "\x1b\x1b[15~", {0x6C00}},
      {"SS3 with a modifier alone", "\x1bO5P\x1bO1;2Q", {0x5E00, 0x5500}},
      // tmux and GNU screen (TERM=screen, tmux-256color)
      {"screen F1, F10", "\x1bOP\x1b[21~", {KEY_F1, KEY_F10}},
      {"screen Home, End", "\x1b[1~\x1b[4~", {KEY_HOME, KEY_END}},
      {"tmux Alt-F9 as ESC prefix", "\x1b\x1b[20~", {0x7000}},
      {"tmux Alt-F9 with xterm-keys", "\x1b[20;3~", {0x7000}},
      {"tmux Alt-H", "\x1bH", {KEY_ALT_H}},
      // Characters
      {"UTF-8 to CP437", "\xc3\xa9\xe2\x96\x91\xc2\xa3", {0x82, 0xB0, 0x9C}},
      {"UTF-8 CP437 lacks", "\xe2\x82\xac!", {'!'}},
      {"a byte that begins no UTF-8", "\xb0\xff", {0xB0, 0xFF}},
      {"NUL is no key", std::string("a\0b", 3), {'a', 'b'}},
      // Nonsense is dropped without swallowing what follows
      {"ESC then Enter", "\x1b\r", {27, '\r'}},
      {"two Escapes", "\x1b\x1b", {27, 27}},
      {"a sequence cut by a control", "\x1b[1\r", {'\r'}},
      {"endless parameters", "\x1b[" + std::string(40, '1') + "~z", {'1', '1', '1', '1', '1', '1', '1', '1', '~', 'z'}},
      {"mouse and reports", "\x1b[?1;2c\x1b[<0;3;4Mq", {'q'}},
      {"Alt with a key the PC had no word for", "\x1b.k", {'k'}},
      {"unknown Linux console key", "\x1b[[Zk", {'k'}},
  };
  // Each case runs twice, fed whole and then a byte at a time, and both runs must give the same
  // keys, so no sequence may depend on arriving in a single read.
  for (const Case& c : cases) {
    EXPECT_EQ(keys_of(c.bytes), c.keys) << c.terminal << " at once";
    LocalKeyDecoder d;
    std::vector<uint16_t> keys;
    for (char byte : c.bytes) {
      d.feed(&byte, 1);
      while (uint16_t k = d.next_key()) keys.push_back(k);
    }
    // Flushing at the end turns any ESC still pending into Escape, which the two-Escapes case
    // needs for its second 27.
    d.flush_pending();
    while (uint16_t k = d.next_key()) keys.push_back(k);
    EXPECT_EQ(keys, c.keys) << c.terminal << " a byte at a time";
  }
}

TEST(LocalKeys, AKeyWordPerFunctionKeyAndShift) {
  // The BIOS's numbering: Shift, Ctrl and Alt columns of F1-F10 and F11-F12.
  KeyModifiers shift, ctrl, alt, all;
  shift.shift = true;
  ctrl.ctrl = true;
  alt.alt = true;
  all.shift = all.ctrl = all.alt = true;
  EXPECT_EQ(function_key(10, {}), KEY_F10);
  EXPECT_EQ(function_key(10, shift), 0x5D00);
  EXPECT_EQ(function_key(10, ctrl), 0x6700);
  EXPECT_EQ(function_key(10, alt), 0x7100);
  EXPECT_EQ(function_key(10, all), 0x7100);  // Alt wins
  EXPECT_EQ(function_key(12, ctrl), 0x8A00);
  // Key numbers outside 1 to 12 give 0, the same value next_key uses for no key.
  EXPECT_EQ(function_key(0, {}), 0);
  EXPECT_EQ(function_key(13, {}), 0);
  // alt_letter_key covers digits as well as letters, and a character with no Alt word gives 0.
  EXPECT_EQ(alt_letter_key('0'), 0x8100);
  EXPECT_EQ(alt_letter_key('-'), 0);
}

TEST(LocalKeys, ALongPasteIsTakenInTurn) {
  LocalKeyDecoder d;
  std::string paste(200000, 'a');
  // 200000 bytes are fed at once but only 65536 keys are handed out. The rest is discarded,
  // nothing stays pending, and a later sequence still decodes normally.
  d.feed(paste.data(), paste.size());
  size_t taken = 0;
  while (d.next_key() == 'a') ++taken;
  EXPECT_EQ(taken, 65536u);  // typed far ahead of any answer: the rest is dropped
  EXPECT_FALSE(d.has_pending());
  d.feed("\x1b[21~", 5);
  EXPECT_EQ(d.next_key(), KEY_F10);
}

}  // namespace
