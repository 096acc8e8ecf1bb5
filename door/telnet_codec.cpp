#include "door/telnet_codec.h"

#include <cstddef>  // libtelnet.h needs size_t declared first
#include <cstring>

#include <libtelnet.h>

namespace {

// What the door does and lets the caller do; any other option is refused.
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},  // the door echoes, the caller never
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

constexpr char kIac = static_cast<char>(0xFF);
constexpr char kCr = '\r';

// The peer's side of character mode as a BBS leaves it: the peer asked the
// door to echo, to suppress go-ahead and to send binary, and sends binary and
// suppresses go-ahead itself.
const char kAgreedByPeer[] = {
    kIac, static_cast<char>(TELNET_DO),   TELNET_TELOPT_ECHO,
    kIac, static_cast<char>(TELNET_DO),   TELNET_TELOPT_SGA,
    kIac, static_cast<char>(TELNET_DO),   TELNET_TELOPT_BINARY,
    kIac, static_cast<char>(TELNET_WILL), TELNET_TELOPT_BINARY,
    kIac, static_cast<char>(TELNET_WILL), TELNET_TELOPT_SGA,
};

}  // namespace

TelnetCodec::TelnetCodec(TelnetStart start) {
  telnet_ = telnet_init(kOptions, &TelnetCodec::on_event, 0, this);
  if (start == TelnetStart::AGREED) {
    // libtelnet's option state cannot be set directly: it hears the peer's
    // side of the agreement, and its answers (already given by the BBS) are
    // dropped.
    quiet_ = true;
    std::string none;
    decode(kAgreedByPeer, sizeof kAgreedByPeer, none);
    quiet_ = false;
    return;
  }
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_BINARY);
  telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_BINARY);
}

TelnetCodec::~TelnetCodec() {
  if (telnet_ != nullptr) telnet_free(telnet_);
}

void TelnetCodec::on_event(telnet_t*, telnet_event_t* event, void* self) {
  static_cast<TelnetCodec*>(self)->handle(*event);
}

void TelnetCodec::handle(const telnet_event_t& event) {
  switch (event.type) {
    case TELNET_EV_DATA:
      if (!skipping_subneg_) take_data(event.data.buffer, event.data.size);
      break;
    case TELNET_EV_SEND:
      take_control(event.data.buffer, event.data.size);
      break;
    case TELNET_EV_WARNING:
    case TELNET_EV_ERROR:
      // libtelnet gives up on a subnegotiation longer than its buffer and
      // reads the rest as data: the rest is skipped up to its IAC SE here.
      // Its message tells which warning this is (the error code it passes is
      // not filled in).
      if (event.error.msg != nullptr && std::strstr(event.error.msg, "subnegotiation buffer") != nullptr)
        skipping_subneg_ = true;
      break;
    case TELNET_EV_IAC:
      if (event.iac.cmd == TELNET_SE) skipping_subneg_ = false;
      break;
    case TELNET_EV_DO:
      if (event.neg.telopt == TELNET_TELOPT_BINARY) binary_out_ = true;
      break;
    case TELNET_EV_DONT:
      if (event.neg.telopt == TELNET_TELOPT_BINARY) binary_out_ = false;
      break;
    case TELNET_EV_WILL:
      if (event.neg.telopt == TELNET_TELOPT_BINARY) binary_in_ = true;
      break;
    case TELNET_EV_WONT:
      if (event.neg.telopt == TELNET_TELOPT_BINARY) binary_in_ = false;
      break;
    default:
      break;  // other commands and subnegotiations mean nothing to the door
  }
}

bool TelnetCodec::line_end_rest_byte(char c) const {
  if (!transfer_) return c == '\0' || c == '\n';
  return !binary_in_ && c == '\0';
}

void TelnetCodec::take_data(const char* data, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    char c = data[i];
    const bool line_end_rest = after_cr_ && line_end_rest_byte(c);
    after_cr_ = c == kCr;
    if (line_end_rest) continue;  // CR NUL and CR LF are the Enter key's CR
    if (decoded_ >= kDecodedLimit) continue;
    out_->push_back(c);
    ++decoded_;
  }
}

void TelnetCodec::take_control(const char* data, size_t n) {
  if (quiet_ || control_.size() + n > kControlLimit) return;
  control_.append(data, n);
}

void TelnetCodec::decode(const char* bytes, size_t n, std::string& out) {
  out_ = &out;
  decoded_ = 0;
  if (n > 0) telnet_recv(telnet_, bytes, n);
  out_ = nullptr;
}

size_t TelnetCodec::wire_size(const char* bytes, size_t n, size_t i) const {
  if (bytes[i] == kIac) return 2;
  // Outside binary a CR stands alone only as CR LF; a CR the door sends alone
  // (back to the line's start) goes out as CR NUL.
  if (bytes[i] == kCr && !binary_out_ && !(i + 1 < n && bytes[i + 1] == '\n')) return 2;
  return 1;
}

void TelnetCodec::encode(const char* bytes, size_t n, std::string& out) const {
  // Runs of bytes that go out as they are are copied whole: text is almost
  // all such runs.  In binary only IAC needs a second byte.
  if (binary_out_) {
    const char* from = bytes;
    const char* end = bytes + n;
    while (const void* at = std::memchr(from, kIac, static_cast<size_t>(end - from))) {
      const char* iac = static_cast<const char*>(at);
      out.append(from, static_cast<size_t>(iac - from) + 1);
      out.push_back(kIac);
      from = iac + 1;
    }
    out.append(from, static_cast<size_t>(end - from));
    return;
  }
  size_t run = 0;
  for (size_t i = 0; i < n; ++i) {
    const char c = bytes[i];
    if (c != kIac && c != kCr) continue;
    if (wire_size(bytes, n, i) == 1) continue;
    out.append(bytes + run, i - run);
    out.push_back(c);
    out.push_back(c == kIac ? kIac : '\0');
    run = i + 1;
  }
  out.append(bytes + run, n - run);
}

size_t TelnetCodec::bytes_done(const char* bytes, size_t n, size_t wire_sent, std::string& rest) const {
  size_t wire = 0;
  for (size_t i = 0; i < n; ++i) {
    size_t size = wire_size(bytes, n, i);
    if (wire + size <= wire_sent) {
      wire += size;
      continue;
    }
    if (wire < wire_sent) {  // the first byte of a two-byte escape went out
      rest.push_back(bytes[i] == kIac ? kIac : '\0');
      return i + 1;
    }
    return i;
  }
  return n;
}
