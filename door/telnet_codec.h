// The telnet protocol of a caller's connection, without any I/O: bytes from
// the connection go in and the caller's own bytes come out; the door's bytes go
// in and bytes for the connection come out.  libtelnet parses the stream and
// keeps the option state (the Q method, so a refused option never loops);
// this class adds what it leaves to its user:
//   - CR NUL and CR LF from the caller are one CR (the Enter key);
//   - a subnegotiation that outgrows libtelnet's buffer is skipped to its
//     IAC SE instead of leaking its tail as keys;
//   - the protocol's answers wait in a bounded buffer, so a flood of option
//     requests cannot grow the door's memory;
//   - the door's bytes are encoded with IAC doubled and, while the caller has
//     not agreed to binary, a bare CR sent as CR NUL.
// During a file transfer the caller's bytes are data, not keys: a caller who
// sends binary has them passed as they are (a CR LF of a ZMODEM stream stays
// two bytes); outside binary only CR NUL is read as the lone CR it stands for.
//
// The door offers ECHO, SUPPRESS-GO-AHEAD and BINARY (both ways) and refuses
// every other option.  It starts in one of two ways: it asks for character
// mode itself (WILL ECHO, WILL SUPPRESS-GO-AHEAD, WILL and DO BINARY), or it
// takes over a connection whose BBS already agreed them and sends nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct telnet_t;
union telnet_event_t;

enum class TelnetStart : uint8_t {
  NEGOTIATE,  // the door is the telnet server: it asks for character mode
  AGREED,     // a BBS negotiated already: the door repeats none of it
};

class TelnetCodec {
 public:
  // Protocol answers waiting to go out are held to this many bytes; a peer
  // that floods the door with requests gets no answer beyond them.
  static constexpr size_t kControlLimit = 4096;
  // Caller's bytes handed out by one decode call at most (a compressed
  // stream, which libtelnet inflates on the peer's word, cannot swell past it).
  static constexpr size_t kDecodedLimit = 65536;

  explicit TelnetCodec(TelnetStart start);
  ~TelnetCodec();
  TelnetCodec(const TelnetCodec&) = delete;
  TelnetCodec& operator=(const TelnetCodec&) = delete;

  // Decodes bytes from the connection; the caller's bytes are appended to
  // `out` (at most kDecodedLimit of them per call).
  void decode(const char* bytes, size_t n, std::string& out);

  // Appends the wire form of the door's bytes to `out`.
  void encode(const char* bytes, size_t n, std::string& out) const;
  // The door's bytes, of which `wire_sent` bytes of their wire form went out:
  // returns how many of them are done.  When the wire stopped inside one
  // byte's escape, that byte counts as done and the rest of its escape is put
  // in `rest`, to go out before anything else.
  size_t bytes_done(const char* bytes, size_t n, size_t wire_sent, std::string& rest) const;

  // Protocol bytes (answers, the door's own requests) waiting for the
  // connection; the line takes them from the front.
  std::string& control() { return control_; }
  const std::string& control() const { return control_; }

  // The caller agreed to receive binary: a bare CR goes out as it is.
  bool binary_out() const { return binary_out_; }
  // The caller sends binary.
  bool binary_in() const { return binary_in_; }

  // Decodes the caller's bytes as a transfer's data (true) or as keys.
  void set_transfer(bool on) { transfer_ = on; }

 private:
  static void on_event(telnet_t* telnet, telnet_event_t* event, void* self);
  void handle(const telnet_event_t& event);
  // The byte after a CR that belongs to the CR (not passed on).
  bool line_end_rest_byte(char c) const;
  void take_data(const char* data, size_t n);
  void take_control(const char* data, size_t n);
  size_t wire_size(const char* bytes, size_t n, size_t i) const;

  telnet_t* telnet_ = nullptr;
  std::string control_;
  std::string* out_ = nullptr;  // where decode() puts the caller's bytes
  size_t decoded_ = 0;          // bytes handed out by this decode() call
  bool after_cr_ = false;       // the last caller's byte was CR
  bool skipping_subneg_ = false;
  bool quiet_ = false;          // answers are dropped (taking over agreed options)
  bool binary_out_ = false;
  bool binary_in_ = false;
  bool transfer_ = false;
};
