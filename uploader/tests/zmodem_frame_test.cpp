// CRCs, escaping, header and subpacket encoding, and the header reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uploader/crc.h"
#include "uploader/zmodem_frame.h"
#include "uploader/zmodem_header.h"
#include "uploader/zmodem_script_line.h"

namespace {

// Copies the characters of the view into bytes, with no terminator added.
std::vector<uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

TEST(ZmodemCrc, KnownValues) {
  // "123456789" is the usual check input for CRC catalogues.
  const auto check = bytes_of("123456789");
  EXPECT_EQ(crc16(check.data(), check.size()), 0x31C3);  // CRC-16/XMODEM
  // crc32_register returns the register before the final complement, so ~ gives the conventional
  // CRC-32. For empty input ~register is 0, so the register starts at all ones, while crc16 starts
  // at 0.
  EXPECT_EQ(~crc32_register(check.data(), check.size()), 0xCBF43926u);
  EXPECT_EQ(crc16(nullptr, 0), 0);
  EXPECT_EQ(~crc32_register(nullptr, 0), 0u);
  // A block followed by its complemented CRC-32, low byte first, leaves the residue.
  std::vector<uint8_t> block = check;
  uint32_t crc = ~crc32_register(check.data(), check.size());
  // Appends the complemented CRC low byte first: i = 0 takes bits 0-7, and i = 3 takes bits 24-31.
  for (int i = 0; i < 4; ++i) block.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  // Running the register over data plus its own CRC lands on a fixed residue for any data. This is
  // the receive-side check the sender tests' decoder relies on.
  EXPECT_EQ(crc32_register(block.data(), block.size()), kCrc32Residue);
}

// Each case sets the byte last put on the line, the escape-all request and lean mode, then escapes
// one byte. An escaped byte goes as ZDLE followed by the byte XOR 0x40, for example 0x18 becomes
// 0x18 0x58.
TEST(ZmodemEscape, Table) {
  struct Case {
    uint8_t last, byte;
    bool controls;
    std::vector<uint8_t> expected;
    bool lean = false;
  } cases[] = {
      {0, 'a', false, {'a'}},
      {0, 0x18, false, {0x18, 0x58}},
      {0, 0x98, false, {0x18, 0xD8}},
      {0, 0x10, false, {0x18, 0x50}},
      {0, 0x90, false, {0x18, 0xD0}},
      {0, 0x11, false, {0x18, 0x51}},
      {0, 0x91, false, {0x18, 0xD1}},
      {0, 0x13, false, {0x18, 0x53}},
      {0, 0x93, false, {0x18, 0xD3}},
      {0, 0x0D, false, {0x0D}},
      {'@', 0x0D, false, {0x18, 0x4D}},
      {'@', 0x8D, false, {0x18, 0xCD}},
      {0xC0, 0x0D, false, {0x18, 0x4D}},  // "@" with the top bit set counts
      {'A', 0x0D, false, {0x0D}},
      {0, 0x00, false, {0x00}},
      {0, 0x7F, false, {0x7F}},
      {0, 0xFF, false, {0xFF}},
      {0, 0x00, true, {0x18, 0x40}},
      {0, 0x01, true, {0x18, 0x41}},
      {0, 0x9F, true, {0x18, 0xDF}},
      {0, 0x20, true, {0x20}},
      {0, 0x7F, true, {0x7F}},
      // Lean: ZDLE, XON and XOFF only; the Telenet characters go as they are.
      {0, 0x18, false, {0x18, 0x58}, true},
      {0, 0x11, false, {0x18, 0x51}, true},
      {0, 0x91, false, {0x18, 0xD1}, true},
      {0, 0x13, false, {0x18, 0x53}, true},
      {0, 0x93, false, {0x18, 0xD3}, true},
      {0, 0x98, false, {0x98}, true},
      {0, 0x10, false, {0x10}, true},
      {0, 0x90, false, {0x90}, true},
      {'@', 0x0D, false, {0x0D}, true},
      {'@', 0x8D, false, {0x8D}, true},
      // A receiver that asks for every control character escaped still gets it.
      {0, 0x98, true, {0x18, 0xD8}, true},
      {0, 0x01, true, {0x18, 0x41}, true},
      {0, 0x20, true, {0x20}, true},
  };
  // A fresh encoder per case, so only the preset last_sent can affect CR handling.
  for (const Case& c : cases) {
    ZmodemEncoder e;
    e.last_sent = c.last;
    e.escape_controls = c.controls;
    e.lean = c.lean;
    zm_put_escaped(e, c.byte);
    EXPECT_EQ(e.out, c.expected) << "byte " << int(c.byte) << " after " << int(c.last)
                                 << (c.lean ? " lean" : "");
  }
}

TEST(ZmodemEscape, PreviousByteIsTheOneOnTheLine) {
  // "@" then CR then CR: the first CR is escaped (ZDLE "M"), and the second
  // follows an "M", so it goes out as it is.
  ZmodemEncoder e;
  // The encoder remembers the byte that went on the line, which for an escaped CR is the "M" of
  // its escape, not the CR itself.
  for (uint8_t b : {uint8_t('@'), uint8_t(0x0D), uint8_t(0x0D)}) zm_put_escaped(e, b);
  EXPECT_EQ(e.out, (std::vector<uint8_t>{'@', 0x18, 0x4D, 0x0D}));
  // An escaped 0x00 (ZDLE "@" under escape-all) makes a following CR escaped.
  ZmodemEncoder all;
  all.escape_controls = true;
  zm_put_escaped(all, 0x00);
  zm_put_escaped(all, 0x0D);
  EXPECT_EQ(all.out, (std::vector<uint8_t>{0x18, 0x40, 0x18, 0x4D}));
}

// Each case gives the header type, its four header bytes and the exact wire text. An empty
// expected text means only the trailing XON is checked.
TEST(ZmodemHexHeader, MatchesWhatReceiversSend) {
  struct Case {
    int type;
    uint8_t header[4];
    std::string expected;
  } cases[] = {
      // rz's own ZRINIT (flags 0x23) as it appears on the wire.
      {ZRINIT, {0, 0, 0, 0x23}, "**\x18" "B0100000023be50\r\n\x11"},
      {ZRQINIT, {0, 0, 0, 0}, "**\x18" "B00000000000000\r\n\x11"},
      {ZACK, {1, 2, 3, 4}, ""},  // checked below: no XON
      {ZFIN, {0, 0, 0, 0}, ""},
  };
  for (const Case& c : cases) {
    ZmodemEncoder e;
    zm_put_hex_header(e, c.type, c.header);
    std::string got(e.out.begin(), e.out.end());
    if (!c.expected.empty()) {
      EXPECT_EQ(got, c.expected);
    }
    // A hex header ends with XON except after ZACK and ZFIN, and the last output byte tells which.
    bool xon = got.back() == 0x11;
    EXPECT_EQ(xon, c.type != ZACK && c.type != ZFIN) << c.type;
  }
}

// Runs the header reader on `input` and returns its result.
int read_header(const std::vector<uint8_t>& input, ZmodemScriptLine& line, ZmodemSession& s) {
  // Resets the scripted input to the start, so the session, which reads through line, sees input
  // from its first byte.
  line.input = input;
  line.next_input = 0;
  return zm_get_header(s);
}

// Kind 0 is a hex header, 1 a binary header with CRC-16, and 2 a binary header with CRC-32. The
// positions include bytes that need escaping, such as all-ZDLE 0x18181818, XON/XOFF variants and
// CR next to "@".
TEST(ZmodemHeader, EncodedHeadersReadBack) {
  const uint32_t positions[] = {0, 0x0D40, 0x18181818, 0x11131091, 0xFFFFFFFF, 1024};
  const int types[] = {ZRPOS, ZACK, ZRINIT, ZSKIP, ZDATA};
  for (int kind = 0; kind < 3; ++kind) {
    for (uint32_t pos : positions) {
      for (int type : types) {
        ZmodemEncoder e;
        e.crc32 = kind == 2;
        uint8_t header[4];
        // zm_position_bytes splits the position into the four header bytes, and the reader must
        // rebuild the same value in rx_pos.
        zm_position_bytes(pos, header);
        if (kind == 0)
          zm_put_hex_header(e, type, header);
        else
          zm_put_binary_header(e, type, header);
        ZmodemScriptLine line;
        ZmodemSession s(line);
        EXPECT_EQ(read_header(e.out, line, s), type) << kind << " " << pos;
        EXPECT_EQ(s.rx_pos, pos);
        // A clean read leaves the session's error count at zero.
        EXPECT_EQ(s.errors, 0);
      }
    }
  }
}

// Same kind numbering as the round-trip test above: 0 hex, 1 binary CRC-16, 2 binary CRC-32.
std::vector<uint8_t> encoded(int kind, int type, uint32_t pos) {
  ZmodemEncoder e;
  e.crc32 = kind == 2;
  uint8_t header[4];
  zm_position_bytes(pos, header);
  if (kind == 0)
    zm_put_hex_header(e, type, header);
  else
    zm_put_binary_header(e, type, header);
  return e.out;
}

// Takes the left side by value, so appending never changes the caller's vector.
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(ZmodemHeader, BadInputTable) {
  std::vector<uint8_t> hex_bad_crc = encoded(0, ZRPOS, 5);
  // The hex frame is "**", ZDLE and "B", then two type digits, eight position digits and four CRC
  // digits. Index 16 is the third CRC digit, and swapping it between "0" and something else keeps
  // it a valid lower-case digit with a wrong value.
  hex_bad_crc[16] = hex_bad_crc[16] == '0' ? '1' : '0';
  std::vector<uint8_t> bin16_bad = encoded(1, ZRPOS, 5);
  // Flipping a low bit of a byte past the three-byte "*", ZDLE, kind lead-in leaves the frame
  // readable but breaks its CRC.
  bin16_bad[5] ^= 1;
  std::vector<uint8_t> bin32_bad = encoded(2, ZRPOS, 5);
  bin32_bad[5] ^= 1;
  // The reader must refuse at the upper-case "C" itself, giving an error rather than the time-out
  // a merely short header gets.
  std::vector<uint8_t> upper = bytes_of("**\x18" "B0900000000");
  std::vector<uint8_t> garbage(40, 'x');
  std::vector<uint8_t> with_flow = encoded(0, ZACK, 7);
  // An XOFF and a top-bit XON are pushed among the hex digits, and the reader must skip both and
  // still read the ZACK.
  with_flow.insert(with_flow.begin() + 6, 0x13);
  with_flow.insert(with_flow.begin() + 9, 0x91);

  struct Case {
    const char* name;
    std::vector<uint8_t> input;
    int result;
    const char* status;  // a status text that must appear, or nullptr
  } cases[] = {
      {"hex CRC", hex_bad_crc, ZM_ERROR, "Error(1)=1"},
      {"binary CRC-16", bin16_bad, ZM_ERROR, "Error(2)=1"},
      {"binary CRC-32", bin32_bad, ZM_ERROR, "Error(3)=1"},
      {"upper-case hex", upper + bytes_of("C\r\n"), ZM_ERROR, nullptr},
      {"garbage", garbage, ZM_ERROR, "Header is unrecognizable. Errors=1"},
      {"some noise first", bytes_of("rz\r\nnoise") + encoded(0, ZRINIT, 0), ZRINIT, nullptr},
      {"flow control inside", with_flow, ZACK, nullptr},
      {"receiver cancels", std::vector<uint8_t>(10, 0x18) + bytes_of("\b\b\b"), ZCAN, nullptr},
      {"lone CAN then silence", {0x18}, ZCAN, nullptr},
      {"CAN then k", bytes_of("\x18k"), ZM_ERROR, nullptr},
      {"CAN then a header", bytes_of("\x18") + encoded(0, ZRINIT, 0), ZRINIT, nullptr},
      {"cancel inside binary header", bytes_of("*\x18" "A\x09\x18\x18\x18\x18\x18"), ZM_ERROR,
       nullptr},
      {"frame end inside binary header", bytes_of("*\x18" "C\x09\x18k"), ZM_ERROR, nullptr},
      {"bad escape", bytes_of("*\x18" "A\x18\x01"), ZM_ERROR, "Bad escape sequence 1"},
      {"silence", {}, ZM_TIMEOUT, nullptr},
      {"cut short", bytes_of("**\x18" "B01"), ZM_TIMEOUT, nullptr},
  };
  // A new line and session per case, so each expected status counts errors from zero.
  for (const Case& c : cases) {
    ZmodemScriptLine line;
    ZmodemSession s(line);
    EXPECT_EQ(read_header(c.input, line, s), c.result) << c.name;
    if (c.status) {
      EXPECT_TRUE(line.saw_status(c.status)) << c.name;
    }
  }
}

// zm_read_header takes the already-read first byte. For a hex header that is the first "*" of
// "**", so the input starts one byte in.
TEST(ZmodemHeader, ReadsOnFromAPadOrCanAlreadyTaken) {
  // While data streams, the sender sees a header's first byte before it
  // reads the header; the rest must still read as the header.
  for (int kind = 0; kind < 3; ++kind) {
    std::vector<uint8_t> whole = encoded(kind, ZRPOS, 70000);
    ZmodemScriptLine line;
    line.input.assign(whole.begin() + 1, whole.end());
    ZmodemSession s(line);
    EXPECT_EQ(zm_read_header(s, '*'), ZRPOS) << kind;
    EXPECT_EQ(s.rx_pos, 70000u);
  }
  ZmodemScriptLine cancel;
  cancel.input.assign(6, 0x18);
  ZmodemSession s(cancel);
  // The taken CAN plus six more in the input must read as a cancel.
  EXPECT_EQ(zm_read_header(s, 0x18), ZCAN);
  // Nothing was drained or put: the stream's queue keeps going.
  EXPECT_TRUE(cancel.output.empty());
  // SIZE_MAX in drained_at means no drain happened.
  EXPECT_EQ(cancel.drained_at, SIZE_MAX);
}

TEST(ZmodemHeader, CarrierAndKeyboard) {
  ZmodemScriptLine gone;
  gone.carrier_on = false;
  ZmodemSession s1(gone);
  // With the carrier already gone, the reader returns ZM_NO_CARRIER even though no input was
  // scripted.
  EXPECT_EQ(zm_get_header(s1), ZM_NO_CARRIER);

  ZmodemScriptLine keyed;
  // Key code 24 is Ctrl-X. It cancels the read even though a valid ZRINIT is waiting, and the
  // sender answers with eight CANs then ten backspaces.
  keyed.keys = {24};
  keyed.input = encoded(0, ZRINIT, 0);
  ZmodemSession s2(keyed);
  EXPECT_EQ(zm_get_header(s2), ZCAN);
  EXPECT_TRUE(keyed.saw_status("Cancelled by USER"));
  std::vector<uint8_t> cancel(8, 0x18);
  cancel.insert(cancel.end(), 10, '\b');
  EXPECT_EQ(keyed.output, cancel);
}

TEST(ZmodemData, SubpacketEndsAndCrcs) {
  // The data holds "@" then CR, a ZDLE and an XON, so escaping of each kind happens inside the
  // subpacket.
  const std::vector<uint8_t> data = bytes_of("@\r\x18payload\x11");
  for (bool lean : {false, true}) {
    for (bool crc32 : {false, true}) {
      for (uint8_t end : {ZCRCE, ZCRCG, ZCRCQ, ZCRCW}) {
        ZmodemEncoder e;
        e.crc32 = crc32;
        e.lean = lean;
        bool xon = zm_put_data(e, data.data(), data.size(), end);
        // Lean: an XON only where the receiver stops to answer.
        EXPECT_EQ(xon, (crc32 && !lean) || end == ZCRCW) << lean << crc32 << end;
        std::vector<uint8_t> out = e.out;
        EXPECT_EQ(out.back() == XON, xon);
        if (xon) out.pop_back();
        // Undo the escaping and find the end mark.
        std::vector<uint8_t> plain;
        size_t i = 0;
        int mark = -1;
        // Undoes escapes by XOR 0x40. The first escaped byte in the end-mark range is the mark and
        // is kept, because the CRC covers it. Later bytes in that range belong to the CRC and are
        // unescaped as data.
        for (; i < out.size(); ++i) {
          if (out[i] != ZDLE) {
            plain.push_back(out[i]);
            continue;
          }
          uint8_t c = out[++i];
          if (c >= ZCRCE && c <= ZCRCW && mark < 0) {
            mark = c;
            plain.push_back(c);
            continue;
          }
          plain.push_back(c ^ 0x40);
        }
        ASSERT_EQ(mark, end);
        // The decoded length is the data, one mark byte, then 4 or 2 CRC bytes.
        ASSERT_EQ(plain.size(), data.size() + 1 + (crc32 ? 4 : 2));
        EXPECT_TRUE(std::equal(data.begin(), data.end(), plain.begin()));
        if (crc32) {
          EXPECT_EQ(crc32_register(plain.data(), plain.size()), kCrc32Residue);
        } else {
          EXPECT_EQ(crc16(plain.data(), plain.size()), 0);  // CRC-16 high byte first checks to 0
        }
      }
    }
  }
}

}  // namespace
