// The sender against a scripted receiver on virtual time: the offer, block
// ends and lengths, repositioning, hostile answers, cancels and carrier loss.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "uploader/crc.h"
#include "uploader/zmodem.h"
#include "uploader/zmodem_frame.h"
#include "uploader/zmodem_script_line.h"

namespace {

// One frame of the sender's output, decoded independently of the sender.
struct Frame {
  // True for a header. False for a data subpacket decoded after a ZDATA or ZFILE header.
  bool header = false;
  char kind = 0;       // 'A', 'B' or 'C' for headers
  int type = -1;       // header type; for data, the header it follows
  // The four header bytes as received, before they are turned into a position.
  uint8_t p[4] = {};
  uint32_t pos = 0;
  // The subpacket payload with escapes undone and flow-control bytes dropped.
  std::vector<uint8_t> data;
  int end = 0;
  // Whether the CRC over the decoded bytes checks, by residue for CRC-32 or by zero for CRC-16.
  bool crc_ok = false;
};

// Decodes by its own reading of the wire format, so the tests do not trust the sender's encoder.
// It keeps a reference to the output, which must outlive it, and a cursor i_.
class Decoder {
 public:
  explicit Decoder(const std::vector<uint8_t>& out) : out_(out) {}

  // Recognises "*", ZDLE, "A"/"C" binary headers and "**", ZDLE, "B" hex headers, and steps over
  // any other byte, such as the closing "OO" or a trailing XON. After a binary ZDATA or ZFILE
  // header it reads subpackets until a ZCRCE or ZCRCW ends the frame. An unfinished subpacket
  // stops decoding with what was found so far.
  std::vector<Frame> frames() {
    std::vector<Frame> result;
    while (i_ + 3 < out_.size()) {
      if (out_[i_] == '*' && out_[i_ + 1] == ZDLE && (out_[i_ + 2] == 'A' || out_[i_ + 2] == 'C')) {
        Frame h;
        h.header = true;
        h.kind = static_cast<char>(out_[i_ + 2]);
        i_ += 3;
        if (!binary_header(h)) break;
        result.push_back(h);
        if (h.type == ZDATA || h.type == ZFILE) {
          for (;;) {
            Frame d;
            d.type = h.type;
            // A "C" header means the following subpackets carry CRC-32.
            if (!subpacket(d, h.kind == 'C')) return result;
            result.push_back(d);
            if (d.end == ZCRCE || d.end == ZCRCW) break;
          }
        }
      } else if (out_[i_] == '*' && out_[i_ + 1] == '*' && out_[i_ + 2] == ZDLE &&
                 out_[i_ + 3] == 'B') {
        Frame h;
        h.header = true;
        h.kind = 'B';
        i_ += 4;
        if (!hex_header(h)) break;
        result.push_back(h);
      } else {
        ++i_;
      }
    }
    return result;
  }

 private:
  // A byte with escapes undone; 0x100 | end for a subpacket end; -1 at the end.
  int next() {
    for (;;) {
      if (i_ >= out_.size()) return -1;
      uint8_t c = out_[i_++];
      if ((c & 0x7F) == XON || (c & 0x7F) == XOFF) continue;
      if (c != ZDLE) return c;
      if (i_ >= out_.size()) return -1;
      c = out_[i_++];
      // End marks come back with bit 0x100 set, so callers can tell them from a data byte of the
      // same value.
      if (c >= ZCRCE && c <= ZCRCW) return 0x100 | c;
      if (c == 'l') return 0x7F;
      if (c == 'm') return 0xFF;
      return c ^ 0x40;
    }
  }
  // Fails on running out of output or on meeting an end mark where plain bytes are due.
  bool bytes(uint8_t* b, int n) {
    for (int k = 0; k < n; ++k) {
      int c = next();
      if (c < 0 || c > 0xFF) return false;
      b[k] = static_cast<uint8_t>(c);
    }
    return true;
  }
  bool binary_header(Frame& h) {
    uint8_t b[9];
    // A CRC-32 header is type, four bytes and four CRC bytes, 9 in all. The other kinds have two
    // CRC bytes, 7 in all.
    int n = h.kind == 'C' ? 9 : 7;
    if (!bytes(b, n)) return false;
    h.crc_ok = h.kind == 'C' ? crc32_register(b, 9) == kCrc32Residue : crc16(b, 7) == 0;
    fill(h, b);
    return true;
  }
  // Fourteen hex digits make the 7 bytes: type, four header bytes and two CRC bytes. The trailing
  // CR, LF and XON are left for the outer loop to step over.
  bool hex_header(Frame& h) {
    if (i_ + 14 > out_.size()) return false;
    uint8_t b[7];
    for (int k = 0; k < 7; ++k) {
      unsigned v;
      // %2x reads at most two characters, so each call takes exactly one digit pair.
      if (sscanf(reinterpret_cast<const char*>(&out_[i_ + 2 * k]), "%2x", &v) != 1) return false;
      b[k] = static_cast<uint8_t>(v);
    }
    i_ += 14;
    h.crc_ok = crc16(b, 7) == 0;
    fill(h, b);
    return true;
  }
  static void fill(Frame& h, const uint8_t* b) {
    h.type = b[0];
    for (int k = 0; k < 4; ++k) h.p[k] = b[k + 1];
    h.pos = zm_header_position(h.p);
  }
  // Collects bytes up to the end mark, reads the CRC after it, and checks the CRC over data, mark
  // and CRC together, as the receiver does.
  bool subpacket(Frame& d, bool crc32) {
    std::vector<uint8_t> all;
    for (;;) {
      int c = next();
      if (c < 0) return false;
      if (c > 0xFF) {
        d.end = c & 0xFF;
        break;
      }
      d.data.push_back(static_cast<uint8_t>(c));
    }
    uint8_t crc[4];
    if (!bytes(crc, crc32 ? 4 : 2)) return false;
    all = d.data;
    all.push_back(static_cast<uint8_t>(d.end));
    all.insert(all.end(), crc, crc + (crc32 ? 4 : 2));
    d.crc_ok = crc32 ? crc32_register(all.data(), all.size()) == kCrc32Residue
                     : crc16(all.data(), all.size()) == 0;
    return true;
  }

  const std::vector<uint8_t>& out_;
  size_t i_ = 0;
};

std::vector<uint8_t> hex(int type, uint32_t pos) {
  ZmodemEncoder e;
  uint8_t h[4];
  zm_position_bytes(pos, h);
  zm_put_hex_header(e, type, h);
  return e.out;
}

// Lets a test set the four header bytes directly, as ZRINIT needs for its buffer length and flags.
std::vector<uint8_t> hex_bytes(int type, uint8_t p0, uint8_t p1, uint8_t p2, uint8_t p3) {
  ZmodemEncoder e;
  uint8_t h[4] = {p0, p1, p2, p3};
  zm_put_hex_header(e, type, h);
  return e.out;
}

// A receiver that behaves like rz, with hooks to misbehave.
struct FakeReceiver {
  // Sent in the last header byte of every ZRINIT. The table in BlockEndsByLinkAndReceiver shows
  // that 0x23 draws CRC-32 headers and 0x03 CRC-16.
  uint8_t flags = 0x23;
  // Sent low byte first in ZRINIT's first two header bytes. Zero means no limit is asked for.
  uint16_t buffer_length = 0;
  // The offset requested in answer to the ZFILE information, and so where resumption starts.
  uint32_t start = 0;
  std::vector<uint8_t> file;
  // The next file offset the receiver expects, which always equals file.size() once the ZFILE has
  // been answered.
  uint32_t pos = 0;
  int data_blocks = 0;   // data subpackets seen under ZDATA
  // Set after a refusal or a ZDATA header at the wrong offset. While set, subpackets are dropped
  // unanswered until a ZDATA header arrives at pos.
  bool ignoring = false;
  bool ack_zcrcq = true;         // answer a ZCRCQ with ZACK
  bool hold_zcrcq_acks = false;  // ... but only just before the answer to ZEOF
  // ZCRCQ acknowledgements held back, to be released ahead of the ZRINIT that answers ZEOF.
  std::vector<uint8_t> held_acks;
  // Returns true to refuse data subpacket number n (from 0) with ZRPOS.
  std::function<bool(int)> refuse = [](int) { return false; };
  // Replaces the answer to a frame when it returns true.
  std::function<bool(const Frame&, std::vector<uint8_t>&)> answer;
  // Changes the usual answer to a frame (to damage it, say).
  std::function<void(const Frame&, std::vector<uint8_t>&)> tamper;
  // Counts the frames already answered. Decoder re-reads the whole output on every call, so this
  // keeps each frame from being answered twice.
  size_t seen = 0;

  // Installs the line's respond hook. The answer hook can replace the reply, tamper can edit the
  // normal one, and an empty reply adds nothing to the input.
  void attach(ZmodemScriptLine& line) {
    line.respond = [this](ZmodemScriptLine& l) {
      std::vector<Frame> frames = Decoder(l.output).frames();
      for (; seen < frames.size(); ++seen) {
        std::vector<uint8_t> reply;
        if (!(answer && answer(frames[seen], reply))) {
          reply = normal(frames[seen]);
          if (tamper) tamper(frames[seen], reply);
        }
        l.add_input(reply);
      }
    };
  }

  std::vector<uint8_t> normal(const Frame& f) {
    if (f.header) {
      switch (f.type) {
        case ZRQINIT:
          // The buffer length is split low byte then high byte, for example 2048 gives 0x00 and
          // 0x08.
          return hex_bytes(ZRINIT, buffer_length & 0xFF, buffer_length >> 8, 0, flags);
        case ZDATA:
          ignoring = f.pos != pos;
          return {};
        case ZEOF: {
          // A ZEOF at any other offset than pos gets no answer.
          if (f.pos != pos) return {};
          std::vector<uint8_t> reply = held_acks;
          held_acks.clear();
          std::vector<uint8_t> init = hex_bytes(ZRINIT, 0, 0, 0, flags);
          reply.insert(reply.end(), init.begin(), init.end());
          return reply;
        }
        case ZFIN:
          return hex(ZFIN, 0);
        default:
          return {};
      }
    }
    if (f.type == ZFILE) {
      // Answering the file information truncates the file to start, so the data that follows is
      // appended from there.
      pos = start;
      file.resize(start);
      return hex(ZRPOS, start);
    }
    if (ignoring) return {};
    // Only subpackets that are not ignored are numbered, so refuse(n) counts accepted chances, not
    // frames on the line.
    int n = data_blocks++;
    // A bad CRC or a refusal asks for the data again from pos and ignores everything until the
    // sender repositions.
    if (!f.crc_ok || refuse(n)) {
      ignoring = true;
      return hex(ZRPOS, pos);
    }
    file.insert(file.end(), f.data.begin(), f.data.end());
    pos += static_cast<uint32_t>(f.data.size());
    if (f.end == ZCRCW) return hex(ZACK, pos);
    if (f.end == ZCRCQ && ack_zcrcq) {
      if (!hold_zcrcq_acks) return hex(ZACK, pos);
      std::vector<uint8_t> ack = hex(ZACK, pos);
      held_acks.insert(held_acks.end(), ack.begin(), ack.end());
    }
    return {};
  }
};

// Each test gets its own temporary directory. TearDown removes only the files made through
// make_file, then the directory.
class ZmodemSender : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zmodem-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    for (const std::string& p : made_) unlink(p.c_str());
    rmdir(dir_.c_str());
  }
  std::string make_file(const std::string& name, const std::vector<uint8_t>& data) {
    std::string path = dir_ + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    if (!data.empty()) fwrite(data.data(), 1, data.size(), f);
    fclose(f);
    made_.push_back(path);
    return path;
  }
  // A fixed linear congruential sequence from seed 12345, so pattern(n) gives the same bytes on
  // every call and results can be compared with a fresh call.
  static std::vector<uint8_t> pattern(size_t n) {
    std::vector<uint8_t> v(n);
    uint32_t x = 12345;
    for (auto& b : v) b = static_cast<uint8_t>((x = x * 1103515245 + 12345) >> 16);
    return v;
  }
  // Keeps only subpackets that follow ZDATA headers, which leaves out the ZFILE information.
  static std::vector<Frame> data_frames(const ZmodemScriptLine& line) {
    std::vector<Frame> result;
    for (const Frame& f : Decoder(line.output).frames())
      if (!f.header && f.type == ZDATA) result.push_back(f);
    return result;
  }
  static int count_headers(const ZmodemScriptLine& line, int type) {
    int n = 0;
    for (const Frame& f : Decoder(line.output).frames()) n += f.header && f.type == type;
    return n;
  }

  std::string dir_;
  std::vector<std::string> made_;
};

TEST_F(ZmodemSender, OffersFileInformationAndClosesWithOO) {
  std::vector<uint8_t> data = pattern(3000);
  std::string path = make_file("CHECKS.ZIP", data);
  utimbuf times{1700000000, 1700000000};
  utime(path.c_str(), &times);

  ZmodemScriptLine line;
  FakeReceiver rx;
  rx.attach(line);
  // A result of 1 means the file went over. The fourth argument is the one the later tables vary
  // as "slow".
  EXPECT_EQ(zmodem_send_file(line, path, true, false), 1);
  EXPECT_EQ(rx.file, data);

  std::vector<Frame> frames = Decoder(line.output).frames();
  const Frame* offer = nullptr;
  const Frame* info = nullptr;
  for (size_t i = 0; i + 1 < frames.size(); ++i)
    if (frames[i].header && frames[i].type == ZFILE) offer = &frames[i], info = &frames[i + 1];
  ASSERT_TRUE(offer && info);
  EXPECT_EQ(offer->kind, 'C');
  // The offer is a CRC-32 header with ZCRESUM in its last byte and its other three bytes zero.
  EXPECT_EQ(offer->p[3], ZCRESUM);
  EXPECT_EQ(offer->p[0] | offer->p[1] | offer->p[2], 0);
  // In the standard way the information is padded with zeros to a full 1024-byte subpacket ending
  // in ZCRCW.
  ASSERT_EQ(info->data.size(), 1024u);
  EXPECT_EQ(info->end, ZCRCW);
  // The name goes in lower case, followed by a NUL, the size in decimal and the time.
  std::string head = "checks.zip";
  head += '\0';
  head += "3000 14524770400";  // 1700000000 in octal
  EXPECT_EQ(std::string(info->data.begin(), info->data.begin() + head.size()), head);
  for (size_t i = head.size(); i < info->data.size(); ++i) ASSERT_EQ(info->data[i], 0) << i;

  // The session ends with "OO", which is drained, not discarded.
  ASSERT_GE(line.output.size(), 2u);
  EXPECT_EQ(line.output[line.output.size() - 2], 'O');
  EXPECT_EQ(line.output.back(), 'O');
  // The drain position equals the output length, so the drain came after the last "O".
  EXPECT_EQ(line.drained_at, line.output.size());
  EXPECT_EQ(line.discarded_at, SIZE_MAX);
  // The trace keeps the name as it was given, in upper case.
  EXPECT_NE(line.trace_text.find("CHECKS.ZIP"), std::string::npos);
}

TEST_F(ZmodemSender, BlockEndsByLinkAndReceiver) {
  std::string path = make_file("b.dat", pattern(5000));
  struct Case {
    bool slow;
    uint8_t flags;
    uint16_t buffer_length;
    // 5000 bytes make four 1024-byte subpackets and one of 904, so each string has five letters,
    // the last being the frame-ending mark.
    std::string ends;  // expected end characters of the data subpackets
    char header_kind;
  } cases[] = {
      {true, 0x23, 0, "iiiih", 'C'},
      {true, 0x03, 0, "iiiih", 'A'},
      {false, 0x23, 0, "kkkkh", 'C'},
      {false, 0x03, 0, "kkkkh", 'A'},
      {true, 0x23, 2048, "ikikh", 'C'},
  };
  for (const Case& c : cases) {
    ZmodemScriptLine line;
    FakeReceiver rx;
    rx.flags = c.flags;
    rx.buffer_length = c.buffer_length;
    rx.attach(line);
    EXPECT_EQ(zmodem_send_file(line, path, true, c.slow), 1);
    std::string ends;
    for (const Frame& f : data_frames(line)) ends += static_cast<char>(f.end);
    EXPECT_EQ(ends, c.ends) << c.slow << " " << int(c.flags) << " " << c.buffer_length;
    for (const Frame& f : Decoder(line.output).frames())
      if (f.header && f.kind != 'B') {
        EXPECT_EQ(f.kind, c.header_kind);
      }
    EXPECT_EQ(rx.file, pattern(5000));
  }
}

TEST_F(ZmodemSender, BlocksShrinkOnRepositionAndGrowBack) {
  std::vector<uint8_t> data = pattern(4000);
  std::string path = make_file("s.dat", data);
  ZmodemScriptLine line;
  FakeReceiver rx;
  // The first two counted subpackets are refused, each drawing a ZRPOS.
  rx.refuse = [](int n) { return n < 2; };
  rx.attach(line);
  EXPECT_EQ(zmodem_send_file(line, path, true, false), 1);
  EXPECT_EQ(rx.file, data);
  std::vector<size_t> lengths;
  for (const Frame& f : data_frames(line)) lengths.push_back(f.data.size());
  // Each refusal cuts the length by four, 1024 to 256 to 64. After eight good 64-byte blocks it
  // doubles to 128.
  std::vector<size_t> expected = {1024, 256, 64, 64, 64, 64, 64, 64, 64, 64, 128};
  ASSERT_GE(lengths.size(), expected.size());
  EXPECT_EQ(std::vector<size_t>(lengths.begin(), lengths.begin() + expected.size()), expected);
  EXPECT_TRUE(line.saw_status("Error(7)=2"));
}

TEST_F(ZmodemSender, ResumesWhereTheReceiverAsks) {
  std::vector<uint8_t> data = pattern(3000);
  std::string path = make_file("r.dat", data);
  // A start of 1000 must send the remaining 2000 bytes. A start of 3000, the whole size, must send
  // no data bytes at all.
  for (uint32_t start : {1000u, 3000u}) {
    ZmodemScriptLine line;
    FakeReceiver rx;
    rx.start = start;
    rx.file.assign(data.begin(), data.begin() + start);
    rx.attach(line);
    EXPECT_EQ(zmodem_send_file(line, path, true, true), 1);
    EXPECT_EQ(rx.file, data);
    size_t sent = 0;
    for (const Frame& f : data_frames(line)) sent += f.data.size();
    EXPECT_EQ(sent, 3000 - start);
  }
}

TEST_F(ZmodemSender, PositionBeyondTheFileFails) {
  std::string path = make_file("p.dat", pattern(3000));
  // At the offer: ZFERR and failure.
  {
    ZmodemScriptLine line;
    FakeReceiver rx;
    // One byte past the end of the 3000-byte file.
    rx.start = 3001;
    rx.attach(line);
    EXPECT_EQ(zmodem_send_file(line, path, true, false), 0);
    EXPECT_TRUE(line.saw_status("File positioning error to 3001"));
    EXPECT_EQ(count_headers(line, ZFERR), 1);
    EXPECT_TRUE(data_frames(line).empty());
  }
  // In the data phase.
  {
    ZmodemScriptLine line;
    FakeReceiver rx;
    rx.answer = [](const Frame& f, std::vector<uint8_t>& reply) {
      if (f.header || f.type != ZDATA) return false;
      // A position far past the file, given in the data phase rather than at the offer.
      reply = hex(ZRPOS, 999999);
      return true;
    };
    rx.attach(line);
    EXPECT_EQ(zmodem_send_file(line, path, true, false), 0);
    EXPECT_TRUE(line.saw_status("File seek error"));
  }
}

TEST_F(ZmodemSender, HostileReceiversEndInBoundedTime) {
  std::string path = make_file("h.dat", pattern(20000));
  // Every hostile answer, in every mode and at both speeds, must end in failure. The time limit
  // uses 18 ticks per second.
  struct Case {
    const char* name;
    std::function<bool(const Frame&, std::vector<uint8_t>&)> answer;
  } cases[] = {
      {"ZNAK to everything",
       [](const Frame&, std::vector<uint8_t>& r) { return r = hex(ZNAK, 0), true; }},
      {"ZNAK once started",
       [](const Frame& f, std::vector<uint8_t>& r) {
         if (f.header && f.type == ZRQINIT) return false;
         return r = hex(ZNAK, 0), true;
       }},
      {"ZRINIT forever",
       [](const Frame&, std::vector<uint8_t>& r) { return r = hex(ZRINIT, 0), true; }},
      {"garbage",
       [](const Frame& f, std::vector<uint8_t>& r) {
         if (f.header && f.type == ZRQINIT) return false;
         return r.assign(200, 'x'), true;
       }},
      {"ZRPOS 0 forever",
       [](const Frame& f, std::vector<uint8_t>& r) {
         if (f.header || f.type != ZDATA) return false;
         return r = hex(ZRPOS, 0), true;
       }},
      {"ZACK to ZEOF forever",
       [](const Frame& f, std::vector<uint8_t>& r) {
         if (!f.header || f.type != ZEOF) return false;
         // The ZACK repeats the ZEOF's position, so the sender cannot treat it as an error.
         return r = hex(ZACK, f.pos), true;
       }},
      {"ZCRC forever",
       [](const Frame& f, std::vector<uint8_t>& r) {
         if (f.header || f.type != ZFILE) return false;
         return r = hex(ZCRC, 0), true;
       }},
      {"cancel in the data",
       [](const Frame& f, std::vector<uint8_t>& r) {
         if (f.header || f.type != ZDATA) return false;
         return r.assign(10, 0x18), true;
       }},
      {"ZRINIT in the middle of the data",
       [](const Frame& f, std::vector<uint8_t>& r) {
         if (f.header || f.type != ZDATA) return false;
         return r = hex(ZRINIT, 0), true;
       }},
      {"ZABORT to ZFILE",
       [](const Frame& f, std::vector<uint8_t>& r) {
         if (f.header || f.type != ZFILE) return false;
         return r = hex(ZABORT, 0), true;
       }},
  };
  for (const Case& c : cases) {
    for (ZmodemMode mode : {ZmodemMode::standard, ZmodemMode::stream, ZmodemMode::stream_8k}) {
      for (bool slow : {false, true}) {
        ZmodemScriptLine line;
        FakeReceiver rx;
        rx.answer = c.answer;
        rx.attach(line);
        EXPECT_EQ(zmodem_send_file(line, path, true, slow, mode), 0) << c.name;
        // Ten minutes of line time at most, and no endless output.
        EXPECT_LT(line.now, 600 * 18u) << c.name << " " << slow << " " << zmodem_mode_name(mode);
        EXPECT_LT(line.output.size(), 2000000u) << c.name;
      }
    }
  }
}

TEST_F(ZmodemSender, AnswersACrcRequestAndOffersAgain) {
  std::vector<uint8_t> data = pattern(2500);
  std::string path = make_file("c.dat", data);
  ZmodemScriptLine line;
  FakeReceiver rx;
  // Only the first ZFILE information gets the ZCRC request. The second offer is answered normally.
  bool asked = false;
  rx.answer = [&asked](const Frame& f, std::vector<uint8_t>& r) {
    if (f.header || f.type != ZFILE || asked) return false;
    asked = true;
    return r = hex(ZCRC, 0), true;
  };
  rx.attach(line);
  EXPECT_EQ(zmodem_send_file(line, path, true, false), 1);
  EXPECT_EQ(rx.file, data);
  EXPECT_EQ(count_headers(line, ZFILE), 2);
  for (const Frame& f : Decoder(line.output).frames())
    if (f.header && f.type == ZCRC) {
      // The sender's ZCRC answer carries the file's CRC-32 register, not complemented, as its
      // position.
      EXPECT_EQ(f.pos, crc32_register(data.data(), data.size()));
    }
}

TEST_F(ZmodemSender, SkipCancelCarrierAndKeyboard) {
  std::string path = make_file("k.dat", pattern(20000));
  // ZSKIP: result 0, reported as skipped, session still closed.
  {
    ZmodemScriptLine line;
    FakeReceiver rx;
    rx.answer = [](const Frame& f, std::vector<uint8_t>& r) {
      if (f.header || f.type != ZFILE) return false;
      return r = hex(ZSKIP, 0), true;
    };
    rx.attach(line);
    EXPECT_EQ(zmodem_send_file(line, path, true, false), 0);
    EXPECT_NE(line.trace_text.find("k.dat skipped (20000 bytes)"), std::string::npos);
    EXPECT_EQ(count_headers(line, ZFIN), 1);
  }
  // The carrier drops after some blocks: failure without waiting out time-outs.
  for (bool slow : {false, true}) {
    ZmodemScriptLine line;
    FakeReceiver rx;
    rx.answer = [&line, &rx](const Frame& f, std::vector<uint8_t>&) {
      // The carrier drops once more than 4000 bytes have been accepted. The limit of 18 * 5 ticks
      // is five seconds.
      if (!f.header && f.type == ZDATA && rx.pos > 4000) line.carrier_on = false;
      return false;
    };
    rx.attach(line);
    EXPECT_EQ(zmodem_send_file(line, path, true, slow), 0);
    EXPECT_LT(line.now, 18u * 5);
  }
  // Ctrl-X at the keyboard in the data phase.
  {
    ZmodemScriptLine line;
    FakeReceiver rx;
    rx.answer = [&line](const Frame& f, std::vector<uint8_t>&) {
      // A plain key before Ctrl-X must not stop the transfer by itself. The third argument is
      // false here.
      if (!f.header && f.type == ZDATA) line.keys = {'a', 24};
      return false;
    };
    rx.attach(line);
    EXPECT_EQ(zmodem_send_file(line, path, false, false), 0);
    EXPECT_TRUE(line.saw_status("Aborted by USER"));
    std::vector<uint8_t> tail(8, 0x18);
    tail.insert(tail.end(), 10, '\b');
    ASSERT_GE(line.output.size(), tail.size());
    // The cancel sequence of eight CANs and ten backspaces is the last thing sent.
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), line.output.end() - 18));
  }
}

TEST_F(ZmodemSender, SeveralFilesSucceedOnlyWhenAllGoOver) {
  make_file("A1.DAT", pattern(1500));
  make_file("a2.dat", pattern(2500));
  make_file("b.txt", pattern(100));
  for (bool skip_one : {false, true}) {
    ZmodemScriptLine line;
    FakeReceiver rx;
    int offers = 0;
    // Each offer is named by the first six bytes of its information. With skip_one, "a1.dat" is
    // skipped and the batch then reports 0 although a2.dat went over.
    rx.answer = [&](const Frame& f, std::vector<uint8_t>& r) {
      if (f.header || f.type != ZFILE) return false;
      ++offers;
      std::string name(f.data.begin(), f.data.begin() + 6);
      if (!skip_one || name != "a1.dat") return false;
      return r = hex(ZSKIP, 0), true;
    };
    rx.attach(line);
    // "*.DAT" matches A1.DAT and a2.dat whatever their case, but not b.txt, hence exactly two
    // offers. One ZFIN closes the whole batch.
    EXPECT_EQ(zmodem_send(line, dir_ + "/*.DAT", false), skip_one ? 0 : 1);
    EXPECT_EQ(offers, 2);
    EXPECT_EQ(count_headers(line, ZFIN), 1);
  }
}

TEST_F(ZmodemSender, AsksForANameWhenGivenNone) {
  // Overrides read_line to record the length asked for and return a prepared full path.
  struct TypingLine : ZmodemScriptLine {
    std::string typed;
    int asked_length = 0;
    std::string read_line(int max_length) override {
      asked_length = max_length;
      return typed;
    }
  } line;
  line.typed = make_file("typed.dat", pattern(1200));
  FakeReceiver rx;
  rx.attach(line);
  EXPECT_EQ(zmodem_send(line, "", false), 1);
  EXPECT_TRUE(line.saw_status("Enter Filename:"));
  EXPECT_EQ(line.asked_length, 20);
  EXPECT_EQ(rx.file, pattern(1200));
}

TEST_F(ZmodemSender, EmptyOrMissingFiles) {
  ZmodemScriptLine line;
  // An empty file fails before anything is written to the line.
  EXPECT_EQ(zmodem_send_file(line, make_file("e.dat", {}), false, false), 0);
  EXPECT_TRUE(line.saw_status("File is empty!"));
  EXPECT_TRUE(line.output.empty());

  ZmodemScriptLine none;
  EXPECT_EQ(zmodem_send(none, dir_ + "/nothing*.zip", false), 0);
  EXPECT_TRUE(none.saw_status("Cannot open " + dir_ + "/nothing*.zip"));
  EXPECT_TRUE(none.output.empty());
}

// --- Streaming ------------------------------------------------------------

std::string block_ends(const ZmodemScriptLine& line) {
  std::string ends;
  for (const Frame& f : Decoder(line.output).frames())
    if (!f.header && f.type == ZDATA) ends += static_cast<char>(f.end);
  return ends;
}

// XON bytes as they went on the line (an XON in the data goes escaped).
int raw_xons(const ZmodemScriptLine& line) {
  return static_cast<int>(std::count(line.output.begin(), line.output.end(), XON));
}

// Returns the payload of the first ZFILE subpacket, or an empty string when there is none.
std::string file_info(const ZmodemScriptLine& line) {
  for (const Frame& f : Decoder(line.output).frames())
    if (!f.header && f.type == ZFILE) return std::string(f.data.begin(), f.data.end());
  return {};
}

TEST_F(ZmodemSender, StreamsOnlyToReceiversThatOfferIt) {
  std::vector<uint8_t> data = pattern(40000);
  std::string path = make_file("stream.zip", data);
  utimbuf times{1700000000, 1700000000};
  utime(path.c_str(), &times);
  const std::string info = std::string("stream.zip") + '\0' + "40000 14524770400" + '\0';
  // 40000 bytes are 39 full 1 KiB blocks and 64 bytes over, 40 subpackets in all. Every eighth
  // block asks for an acknowledgement, and the last ends the frame.
  const std::string by_1k = std::string("iiiiiiij") + "iiiiiiij" + "iiiiiiij" + "iiiiiiij" +
                            "iiiiiii" + "h";
  struct Case {
    const char* name;
    ZmodemMode mode;
    uint8_t flags;
    uint16_t buffer_length;
    // "rz, 8 KiB" gives four 8192-byte blocks and 7232 bytes over, hence "jjjjh".
    std::string ends;  // empty: the standard way, byte for byte
  } cases[] = {
      {"rz", ZmodemMode::stream, 0x23, 0, by_1k},
      {"rz, 8 KiB", ZmodemMode::stream_8k, 0x23, 0, "jjjjh"},
      {"CRC-16 keeps 1 KiB", ZmodemMode::stream_8k, 0x03, 0, by_1k},
      {"escape-all receiver", ZmodemMode::stream, 0x63, 0, by_1k},
      {"no overlapped I/O", ZmodemMode::stream_8k, 0x21, 0, ""},
      {"half duplex", ZmodemMode::stream, 0x22, 0, ""},
      {"a buffer limit", ZmodemMode::stream_8k, 0x23, 4096, ""},
      {"standard asked for", ZmodemMode::standard, 0x23, 0, ""},
  };
  for (const Case& c : cases) {
    for (bool slow : {false, true}) {
      ZmodemScriptLine line;
      FakeReceiver rx;
      rx.flags = c.flags;
      rx.buffer_length = c.buffer_length;
      rx.attach(line);
      ASSERT_EQ(zmodem_send_file(line, path, true, slow, c.mode), 1) << c.name;
      EXPECT_EQ(rx.file, data) << c.name;
      // When a receiver's flags or limit rule streaming out, the run must match the standard-mode
      // run byte for byte and tick for tick.
      if (c.ends.empty()) {
        ZmodemScriptLine plain;
        FakeReceiver plain_rx;
        plain_rx.flags = c.flags;
        plain_rx.buffer_length = c.buffer_length;
        plain_rx.attach(plain);
        ASSERT_EQ(zmodem_send_file(plain, path, true, slow), 1);
        EXPECT_EQ(line.output, plain.output) << c.name;
        EXPECT_EQ(line.now, plain.now) << c.name;
        EXPECT_EQ(file_info(line).size(), 1024u) << c.name;
        continue;
      }
      EXPECT_EQ(block_ends(line), c.ends) << c.name << " " << slow;
      // A stream goes under a single ZDATA header when nothing goes wrong.
      EXPECT_EQ(count_headers(line, ZDATA), 1) << c.name;
      // The information at its length: name, NUL, size and time, NUL.
      EXPECT_EQ(file_info(line), info) << c.name;
      // XON after the hex ZRQINIT and the ZFILE's ZCRCW only.
      EXPECT_EQ(raw_xons(line), 2) << c.name;
      // No pause anywhere but the one after the closing "OO".
      EXPECT_EQ(line.now, 2u) << c.name;
    }
  }
}

TEST_F(ZmodemSender, StreamingSpendsNoTicksButAfterTheClosing) {
  // No pause before the file or after headers and blocks: the only ticks are
  // the 2 after "OO" and the 9 quiet ones that end the session.
  std::string path = make_file("ticks.zip", pattern(30000));
  ZmodemScriptLine line;
  FakeReceiver rx;
  rx.attach(line);
  EXPECT_EQ(zmodem_send(line, path, false, ZmodemMode::stream_8k), 1);
  EXPECT_EQ(line.now, 2u + 9u);
}

TEST_F(ZmodemSender, StreamingRecoversWithShorterBlocks) {
  std::vector<uint8_t> data = pattern(100000);
  std::string path = make_file("noisy.zip", data);
  struct Case {
    ZmodemMode mode;
    // 8 KiB shrinks by four too: 8192 to 2048 to 512, then 1024 after eight good blocks.
    std::vector<size_t> first;  // lengths of the first subpackets
    size_t largest;
  } cases[] = {
      {ZmodemMode::stream, {1024, 256, 64, 64, 64, 64, 64, 64, 64, 64, 128}, 1024},
      {ZmodemMode::stream_8k, {8192, 2048, 512, 512, 512, 512, 512, 512, 512, 512, 1024}, 8192},
  };
  for (const Case& c : cases) {
    ZmodemScriptLine line;
    FakeReceiver rx;
    rx.refuse = [](int n) { return n < 2; };
    rx.attach(line);
    EXPECT_EQ(zmodem_send_file(line, path, true, false, c.mode), 1);
    EXPECT_EQ(rx.file, data);
    std::vector<size_t> lengths;
    for (const Frame& f : data_frames(line))
      if (!f.data.empty()) lengths.push_back(f.data.size());
    ASSERT_GE(lengths.size(), c.first.size());
    EXPECT_EQ(std::vector<size_t>(lengths.begin(), lengths.begin() + c.first.size()), c.first);
    // Grown back to full length before the end.
    EXPECT_EQ(lengths[lengths.size() - 2], c.largest);
    EXPECT_TRUE(line.saw_status("Error(7)=2"));
    // Each repositioning cut the stream and started a new header there.
    EXPECT_EQ(count_headers(line, ZDATA), 3);
    // A repositioning while streaming discards the queued output.
    EXPECT_NE(line.discarded_at, SIZE_MAX);
  }
}

TEST_F(ZmodemSender, LateAcknowledgementsDoNotRepeatTheEndOfFile) {
  std::vector<uint8_t> data = pattern(50000);
  std::string path = make_file("late.zip", data);
  ZmodemScriptLine line;
  FakeReceiver rx;
  rx.hold_zcrcq_acks = true;  // they all arrive just before the ZRINIT
  rx.attach(line);
  EXPECT_EQ(zmodem_send_file(line, path, true, false, ZmodemMode::stream), 1);
  EXPECT_EQ(rx.file, data);
  // Late ZACKs arriving together must not bring a second ZEOF or a restart under a new ZDATA
  // header.
  EXPECT_EQ(count_headers(line, ZEOF), 1);
  EXPECT_EQ(count_headers(line, ZDATA), 1);
}

TEST_F(ZmodemSender, AGarbledAnswerStartsANewFrame) {
  std::vector<uint8_t> data = pattern(30000);
  std::string path = make_file("garbled.zip", data);
  ZmodemScriptLine line;
  FakeReceiver rx;
  int zcrcq = 0;
  rx.tamper = [&zcrcq](const Frame& f, std::vector<uint8_t>& reply) {
    // Index 8 is one of the position digits in the ZACK's hex frame, so the header's CRC fails.
    if (!f.header && f.end == ZCRCQ && ++zcrcq == 1) reply[8] ^= 0x01;  // a hex digit of the ZACK
  };
  rx.attach(line);
  EXPECT_EQ(zmodem_send_file(line, path, true, false, ZmodemMode::stream), 1);
  EXPECT_EQ(rx.file, data);
  EXPECT_TRUE(line.saw_status("Error(1)=1"));
  // The frame ended with an empty ZCRCE and went on under a new header at
  // the same place: nothing was sent twice.
  EXPECT_EQ(count_headers(line, ZDATA), 2);
  size_t sent = 0;
  for (const Frame& f : data_frames(line)) sent += f.data.size();
  EXPECT_EQ(sent, data.size());
  EXPECT_EQ(line.discarded_at, SIZE_MAX);
}

TEST_F(ZmodemSender, AQuietBackChannelHoldsTheStream) {
  std::vector<uint8_t> data = pattern(200000);
  std::string path = make_file("quiet.zip", data);
  // ZCRCQs go unanswered, but a ZCRCW is answered: the file gets through,
  // never more than 64 KiB ahead of what the receiver confirmed.
  {
    ZmodemScriptLine line;
    FakeReceiver rx;
    rx.ack_zcrcq = false;
    rx.attach(line);
    EXPECT_EQ(zmodem_send_file(line, path, true, false, ZmodemMode::stream_8k), 1);
    EXPECT_EQ(rx.file, data);
    EXPECT_TRUE(line.saw_status("No acknowledgement"));
    // Counts bytes since the last ZCRCW. A window of 64 KiB plus one 8 KiB block must never be
    // passed.
    uint32_t since_ack = 0;
    for (const Frame& f : data_frames(line)) {
      since_ack += static_cast<uint32_t>(f.data.size());
      EXPECT_LE(since_ack, 65536u + 8192u);
      if (f.end == ZCRCW) since_ack = 0;
    }
  }
  // The receiver stops answering altogether: the sender gives up without
  // pouring the rest of the file onto the line.
  {
    ZmodemScriptLine line;
    FakeReceiver rx;
    // Once 20000 bytes have been accepted, every subpacket gets an empty answer.
    rx.answer = [&rx](const Frame& f, std::vector<uint8_t>&) { return rx.pos >= 20000 && !f.header; };
    rx.attach(line);
    EXPECT_EQ(zmodem_send_file(line, path, true, false, ZmodemMode::stream_8k), 0);
    size_t sent = 0;
    for (const Frame& f : data_frames(line)) sent += f.data.size();
    // The bound is what was accepted, one 64 KiB window and two 8 KiB blocks.
    EXPECT_LT(sent, 20000u + 65536u + 2 * 8192u);
    EXPECT_LT(line.now, 3 * 180u + 20);
  }
}

TEST_F(ZmodemSender, NoTickIsSpentPerBlockBeyondThePauses) {
  // Each block costs the standard way its 1-tick pause after the XON and
  // nothing else; streaming costs no ticks at all.
  struct Case {
    ZmodemMode mode;
    bool slow;
    uint64_t ticks_per_block;
  } cases[] = {
      {ZmodemMode::standard, false, 1},
      {ZmodemMode::standard, true, 1},
      {ZmodemMode::stream, false, 0},
  };
  // A 40 KiB file has 20 more 1 KiB blocks than a 20 KiB one, and the difference in ticks leaves
  // out the fixed cost of each session.
  std::string short_file = make_file("short.dat", pattern(20 * 1024));
  std::string long_file = make_file("long.dat", pattern(40 * 1024));
  for (const Case& c : cases) {
    uint64_t ticks[2];
    int i = 0;
    for (const std::string& path : {short_file, long_file}) {
      ZmodemScriptLine line;
      FakeReceiver rx;
      rx.attach(line);
      EXPECT_EQ(zmodem_send_file(line, path, true, c.slow, c.mode), 1);
      ticks[i++] = line.now;
    }
    EXPECT_EQ(ticks[1] - ticks[0], 20 * c.ticks_per_block)
        << zmodem_mode_name(c.mode) << " " << c.slow;
  }
}

}  // namespace
