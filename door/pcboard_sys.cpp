/*
 * Reads PCBOARD.SYS into the door session and keeps the file's bytes so they can be written back.
 * pcboard_open locks the file, reads it whole and hands the image to pcboard_parse, which picks
 * the current or older layout by the byte at 114 and fills the session through the Fields view. On
 * success, the descriptor and image stay in the shared pcboard_file. The setters then edit that
 * image in place. pcboard_write_back stores the time credit, rewrites the file from offset 0,
 * syncs it and closes it, while pcboard_close drops it unwritten.
 */
#include "door/pcboard_sys.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "platform/binary_file.h"
#include "platform/dos_path.h"
#include "platform/file_lock.h"

PcboardFile pcboard_file;

namespace {

// Offsets 0-128 of an image, with bytes past the file's end reading as 0.
class Fields {
 public:
  // Padding to at least 129 bytes lets every fixed offset up to 128 be read without bounds checks.
  // In a 128-byte file, byte 128 reads as 0.
  explicit Fields(std::string_view image) : bytes_(image) { bytes_.resize(std::max<size_t>(image.size(), 129), '\0'); }

  unsigned char byte(size_t at) const { return static_cast<unsigned char>(bytes_[at]); }
  // A "-1" / " 0" field, tested by the low bit of its first character.
  bool flag2(size_t at) const { return (byte(at) & 1) != 0; }
  int16_t int16(size_t at) const { return pcb_int16(bytes_, at); }
  std::string_view text(size_t at, size_t size) const {
    std::string_view t(bytes_.data() + at, size);
    // A NUL ends a field early, so the padding bytes never reach the session.
    return t.substr(0, t.find('\0'));
  }
  std::string_view up_to_blank(size_t at, size_t size) const {
    std::string_view t = text(at, size);
    return t.substr(0, t.find(' '));
  }
  std::string_view trimmed(size_t at, size_t size) const {
    std::string_view t = text(at, size);
    size_t end = t.find_last_not_of(' ');
    // A field of nothing but blanks yields an empty view.
    return end == std::string_view::npos ? std::string_view() : t.substr(0, end + 1);
  }
  const unsigned char* raw(size_t at) const { return reinterpret_cast<const unsigned char*>(bytes_.data() + at); }

 private:
  std::string bytes_;
};

// The full name: split at single blanks, the first three pieces joined with one
// blank each, stopping where the 25-character field ends.  A two-word name
// followed by blanks therefore keeps one trailing blank, a one-word name two.
void set_full_name(DoorSession& s, std::string_view field) {
  // Holds at most 25 characters, because both copy steps stop at n = 25; the result is passed as a
  // sized view, not a terminated string.
  char joined[26];
  size_t n = 0;
  size_t pos = 0;
  for (int piece = 0; piece < 3; ++piece) {
    size_t start = pos;
    while (pos < field.size() && field[pos] != ' ') ++pos;
    // Trace "JOHN SMITH" followed by blanks: piece 0 copies "JOHN", piece 1 adds a blank and
    // "SMITH", and piece 2 starts on a blank, so it adds only a blank, giving "JOHN SMITH ".
    if (piece > 0 && n < 25) joined[n++] = ' ';
    for (size_t i = start; i < pos && n < 25; ++i) joined[n++] = field[i];
    if (pos >= field.size()) break;
    ++pos;
  }
  set_text(s.door_user_name, std::string_view(joined, n));
}

// Graphics 'Y', 'N' or '7'.
void set_graphics(DoorSession& s, unsigned char g) {
  if (g == '7') {
    s.seven_bit = true;
    s.door_caller_colour = false;
    s.ansi = false;
  } else {
    s.seven_bit = false;
    // Only the low bit counts: 'Y' (0x59) turns colour and ANSI on, and 'N' (0x4E) turns both off.
    s.door_caller_colour = (g & 1) != 0;
    s.ansi = s.door_caller_colour;
  }
}

// A blank (or missing) first name means the BBS left no caller in the file.
bool first_name_missing(const Fields& f, size_t at) { return f.byte(at) == ' ' || f.byte(at) == 0; }

void set_node_number(DoorSession& s, uint16_t node) {
  char text[8];
  std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(node));
  set_text(s.door_node, text);
}

int parse_current(const Fields& f, std::string_view image, DoorSession& s) {
  // A blank first name returns 2 before any caller field is set.
  if (first_name_missing(f, 25)) return 2;
  s.error_corrected = f.flag2(9);
  set_graphics(s, f.byte(11));
  s.kept.node_chat_status = static_cast<char>(f.byte(12));
  set_text(s.door_dte_speed, f.up_to_blank(13, 5));
  set_text(s.door_connect_speed, f.up_to_blank(18, 5));
  s.record_number = f.int16(23);
  set_text(s.door_user_first_name, f.trimmed(25, 15));
  set_text(s.kept.password, f.text(40, 12));
  s.kept.logon_minute = f.int16(52);
  // The field is stored negated, so a raw -30 becomes 30.
  s.kept.time_used_today = static_cast<int16_t>(-f.int16(54));
  set_text(s.logon_time, f.text(56, 5));
  s.kept.time_allowed_today = f.int16(61);
  s.kept.download_k_limit = f.int16(63);
  s.kept.pcboard_conference = f.byte(65);
  s.time_credit = f.int16(78);
  set_text(s.kept.language, f.text(80, 4));
  set_full_name(s, f.text(84, 25));
  s.door_minutes_allowed = f.int16(109);
  // When the file is longer than 128 bytes, or byte 111 is 0xFF, the node is the 16-bit value in
  // the last two bytes of the image. Otherwise byte 111 itself is the node.
  if (image.size() > 128 || f.byte(111) == 0xFF) {
    set_node_number(s, static_cast<uint16_t>(pcb_int16(image, image.size() - 2)));
  } else {
    set_node_number(s, f.byte(111));
  }
  set_text(s.event_time, f.text(112, 5));
  s.event_active = f.flag2(117);
  s.event_no_adjust = f.flag2(119);
  unsigned char port = f.byte(125);
  // Only a digit character names a port; any other byte gives port 0.
  s.com_port = (port >= '0' && port <= '9') ? port - '0' : 0;
  // A set low bit at 128 forces ANSI on even after graphics turned it off. A 128-byte file reads
  // this byte as 0.
  if (f.byte(128) & 1) s.ansi = true;
  return 0;
}

int parse_older(const Fields& f, DoorSession& s) {
  if (first_name_missing(f, 41)) return 2;
  std::string_view speed = f.text(10, 4);
  // The four-character field reads "Loca" for a local call, which gets port 0; any other text
  // means port 1.
  if (speed == "Loca") {
    set_text(s.door_connect_speed, "Local");
    s.com_port = 0;
  } else {
    set_text(s.door_connect_speed, speed);
    s.com_port = 1;
  }
  set_full_name(s, f.text(14, 25));
  set_text(s.door_user_first_name, f.trimmed(41, 15));
  set_graphics(s, f.byte(56));
  set_text(s.kept.password, f.text(58, 12));
  s.record_number = f.int16(70);
  // Seconds stored as MBF become minutes; 3600.0 seconds gives 60.
  s.kept.logon_minute = mbf_seconds_to_minutes(f.raw(72));
  s.kept.time_allowed_today = mbf_seconds_to_minutes(f.raw(76));
  s.door_minutes_allowed = s.kept.time_allowed_today;  // until the logon time is taken off
  set_text(s.logon_time, f.text(84, 5));
  s.kept.pcboard_conference = f.int16(89);
  s.time_credit = f.int16(119);
  set_text(s.kept.language, f.text(121, 4));
  s.error_corrected = (f.byte(125) & 1) != 0;
  s.kept.node_chat_status = static_cast<char>(f.byte(127));
  // The older layout has no node field, so five blanks stand in for the node text.
  set_text(s.door_node, "     ");
  return 0;
}

bool write_all_at_start(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // pwrite at explicit offsets ignores the file position. It loops over short writes and EINTR,
    // and because the image is as long as the file, the file keeps its size.
    ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int16_t pcb_int16(std::string_view image, size_t offset) {
  if (offset + 2 > image.size()) return 0;
  auto lo = static_cast<unsigned char>(image[offset]);
  auto hi = static_cast<unsigned char>(image[offset + 1]);
  // Little-endian: the bytes 0x2C 0x01 give 300, and 0xFF 0xFF give -1.
  return static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
}

void pcb_put_int16(std::string& image, size_t offset, int16_t value) {
  // An offset past the end is ignored, so the image never grows.
  if (offset + 2 > image.size()) return;
  auto v = static_cast<uint16_t>(value);
  image[offset] = static_cast<char>(v & 0xFF);
  image[offset + 1] = static_cast<char>(v >> 8);
}

double mbf_single(const unsigned char bytes[4]) {
  if (bytes[3] == 0) return 0.0;
  // The sign bit's place holds the implied leading 1 (0x800000). The 24-bit mantissa and the bias
  // of 128 give the scale 2^(exponent-152). For the bytes 00 00 00 81, that is 2^23 × 2^-23 = 1.0.
  long mantissa = 0x800000L | (static_cast<long>(bytes[2] & 0x7F) << 16) | (bytes[1] << 8) | bytes[0];
  double value = std::ldexp(static_cast<double>(mantissa), bytes[3] - 152);
  return (bytes[2] & 0x80) ? -value : value;
}

int16_t mbf_seconds_to_minutes(const unsigned char bytes[4]) {
  // Both steps truncate toward zero: 119.9 seconds becomes 119, and then 1 minute; -90 seconds
  // becomes -1.
  double seconds = std::trunc(mbf_single(bytes));
  double minutes = std::trunc(seconds / 60.0);
  if (minutes > INT16_MAX) return INT16_MAX;
  if (minutes < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(minutes);
}

int pcboard_parse(std::string_view image, DoorSession& s) {
  // Size is checked first: an image that is too long returns 9, and one that is too short returns
  // 2, before any byte is read.
  if (image.size() > PCBOARD_MAX_SIZE) return 9;
  if (image.size() < PCBOARD_MIN_SIZE) return 2;
  Fields f(image);
  bool blank = true;
  // If bytes 9-28 are all blanks, the function returns 2 before the session is touched.
  for (size_t at = 9; at < 29; ++at) blank = blank && f.byte(at) == ' ';
  if (blank) return 2;

  s.drop_kind = DropFileKind::PCBOARD_SYS;
  s.door_page_length_known = true;
  s.door_display_on = f.flag2(0);
  s.printer_on = f.flag2(2);
  s.page_bell_on = f.flag2(4);
  s.caller_alarm_on = f.flag2(6);
  s.sysop_next = static_cast<char>(f.byte(8));
  // The current layout keeps the ':' of its HH:MM event time at 114; any other byte selects the
  // older layout.
  s.pcboard_older_layout = f.byte(114) != ':';
  return s.pcboard_older_layout ? parse_older(f, s) : parse_current(f, image, s);
}

int pcboard_open(const char* path, DoorSession& s) {
  pcboard_close();
  std::string real = dos_path(path ? path : "");
  if (real.empty()) return 1;
  int fd = ::open(real.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);  // a FIFO must not hang the door
  if (fd < 0) return 1;
  struct stat st;
  // Only a regular file whose exclusive lock is granted is taken; anything else closes the
  // descriptor and returns 1.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !lock_range(fd, 0, 0, LockKind::Exclusive, false)) {
    ::close(fd);
    return 1;
  }
  // The size is refused before reading, so an oversized file is never loaded.
  if (st.st_size > static_cast<off_t>(PCBOARD_MAX_SIZE)) {
    ::close(fd);
    return 9;
  }
  std::string image;
  if (!read_descriptor(fd, PCBOARD_MAX_SIZE, image)) {
    ::close(fd);
    return 1;
  }
  int code = pcboard_parse(image, s);
  if (code != 0) {
    ::close(fd);
    return code;
  }
  // The descriptor, and with it the lock, stays open until pcboard_write_back or pcboard_close.
  pcboard_file.fd = fd;
  pcboard_file.image = std::move(image);
  pcboard_file.older_layout = s.pcboard_older_layout;
  return 0;
}

bool pcboard_is_open() { return pcboard_file.fd >= 0; }

void pcboard_set_flag(size_t offset, bool on) {
  // The offset + 2 check keeps both flag characters inside the image.
  if (!pcboard_is_open() || offset + 2 > pcboard_file.image.size()) return;
  pcboard_file.image[offset] = on ? '-' : ' ';
  pcboard_file.image[offset + 1] = on ? '1' : '0';
}

void pcboard_set_sysop_next(char mark) {
  if (!pcboard_is_open()) return;
  pcboard_file.image[PCB_SYSOP_NEXT] = mark;
}

void pcboard_set_time_left(int16_t minutes) {
  // The older layout has no time-left field, so the call is ignored there.
  if (!pcboard_is_open() || pcboard_file.older_layout) return;
  pcb_put_int16(pcboard_file.image, PCB_TIME_LEFT, minutes);
}

bool pcboard_write_back(int16_t time_credit) {
  if (!pcboard_is_open()) return false;
  pcb_put_int16(pcboard_file.image, pcboard_file.older_layout ? PCB_OLD_TIME_CREDIT : PCB_TIME_CREDIT, time_credit);
  bool ok = write_all_at_start(pcboard_file.fd, pcboard_file.image);
  // EINVAL means the descriptor cannot be synced, which is not counted as a failure.
  if (ok && ::fdatasync(pcboard_file.fd) != 0 && errno != EINVAL) ok = false;
  // The descriptor is closed and reset even after a failed write, so a later pcboard_close does
  // nothing.
  if (::close(pcboard_file.fd) != 0) ok = false;
  pcboard_file.fd = -1;
  return ok;
}

void pcboard_close() {
  if (pcboard_file.fd >= 0) ::close(pcboard_file.fd);
  // Resetting to defaults also empties the image and clears older_layout.
  pcboard_file = PcboardFile{};
}
