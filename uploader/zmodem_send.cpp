// Sending files: the offer, the data phase with its resynchronisations, the
// end of file and the closing of the session.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos_path.h"
#include "uploader/crc.h"
#include "uploader/zmodem.h"
#include "uploader/zmodem_header.h"
#include "uploader/zmodem_session.h"

namespace {

constexpr int kBufferSize = 1024;
constexpr int kMinBlock = 32;

// Bounds on a receiver that keeps answering without making progress: headers
// it should not send, refusals of the same position, repeated ZACKs.
constexpr int kMaxRetries = 10;
constexpr int kMaxErrors = 100;

enum PhaseResult { kPhaseDone, kPhaseSkipped, kPhaseError };

struct OpenFile {
  int fd = -1;
  uint32_t size = 0;
  ~OpenFile() {
    if (fd >= 0) close(fd);
  }
};

bool ctrl_x_pressed(ZmodemSession& s) {
  for (;;) {
    int key = s.line.key();
    if (key < 0) return false;
    if (key == 24) return true;
  }
}

// A seek the receiver asks for; a position past the end of the file fails.
bool seek_to(OpenFile& file, uint32_t position) {
  if (position > file.size) return false;
  return lseek(file.fd, static_cast<off_t>(position), SEEK_SET) == static_cast<off_t>(position);
}

// Fills `buffer` from the file; fewer bytes only at the end of the file.
ssize_t read_block(int fd, uint8_t* buffer, size_t count) {
  size_t got = 0;
  while (got < count) {
    ssize_t n = read(fd, buffer + got, count - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

bool is_failure(int type) {
  return type == ZABORT || type == ZFIN || type == ZCAN || type == ZM_NO_CARRIER ||
         type == ZM_TIMEOUT;
}

// Waits for the receiver to tell where it stands.  Gives ZRPOS (the file
// already repositioned), ZRINIT, ZACK, ZSKIP, or ZM_ERROR.
int resynchronise(ZmodemSession& s, OpenFile& file) {
  for (int round = 0; round < kMaxRetries; ++round) {
    int type = zm_get_header(s);
    s.line.discard_input();
    switch (type) {
      case ZRPOS:
        if (!seek_to(file, s.rx_pos)) {
          zm_status(s, "File seek error");
          return ZM_ERROR;
        }
        zm_status(s, "New Pos=%lu", static_cast<unsigned long>(s.rx_pos));
        s.tx_pos = s.rx_pos;
        return ZRPOS;
      case ZRINIT:
      case ZACK:
      case ZSKIP:
        return type;
      default:
        if (is_failure(type)) return ZM_ERROR;
        zm_status(s, "Unspecified error!");
        zm_send_binary_header(s, ZNAK, 0);
    }
  }
  return ZM_ERROR;
}

// Tracks whether repeated ZRPOS requests still get anywhere.
struct Progress {
  uint32_t furthest = 0;
  int stalls = 0;
  // False when the receiver has asked for the same ground too often.
  bool note_rpos(const ZmodemSession& s) {
    if (s.rx_pos > furthest) {
      furthest = s.rx_pos;
      stalls = 0;
      return true;
    }
    return ++stalls < kMaxRetries;
  }
};

// Reads 1 tick at a time what the receiver sent meanwhile.  Returns true when
// a pad or a CAN shows that a header is coming.
bool receiver_interrupts(ZmodemSession& s, bool report) {
  for (;;) {
    int c = zm_read_byte(s, 1);
    if (c < 0) return c == ZM_NO_CARRIER;
    c &= 0x7F;
    if (c == CAN) {
      if (report) zm_status(s, "CAN !");
      return true;
    }
    if (c == ZPAD) return true;
  }
}

PhaseResult data_phase(ZmodemSession& s, OpenFile& file, uint8_t* buffer) {
  s.block_length = kBufferSize;
  s.blocks_needed = 1;
  s.good_blocks = 0;
  Progress progress{s.tx_pos, 0};

  zm_pause(s, 1);
  for (;;) {  // one ZDATA header each time round
    zm_send_binary_header(s, ZDATA, s.tx_pos);
    s.window = s.rx_buffer_length;
    int reply = 0;
    bool end_of_file = false;
    while (reply == 0) {  // blocks streaming under the header
      if (ctrl_x_pressed(s)) {
        zm_status(s, "Aborted by USER");
        zm_cancel(s);
        return kPhaseError;
      }
      ssize_t n = read_block(file.fd, buffer, static_cast<size_t>(s.block_length));
      if (n < 0) {
        zm_status(s, "Error reading disk");
        zm_cancel(s);
        return kPhaseError;
      }
      uint8_t end;
      const char* label;
      if (n < s.block_length) {
        end = ZCRCE, label = "ZCRCE";
      } else if (s.rx_buffer_length != 0 && (s.window -= static_cast<int>(n)) <= 0) {
        end = ZCRCW, label = "ZCRCW";
      } else if (s.slow_link) {
        end = ZCRCG, label = "ZCRCG";
      } else {
        end = ZCRCW, label = "ZCRCW";
      }
      zm_status(s, "%s: Pos=%lu", label, static_cast<unsigned long>(s.tx_pos));
      zm_send_data(s, buffer, static_cast<size_t>(n), end);
      s.tx_pos += static_cast<uint32_t>(n);

      ++s.good_blocks;
      if (s.block_length < kBufferSize && s.good_blocks > s.blocks_needed) {
        s.block_length = std::min(s.block_length * 2, kBufferSize);
        s.good_blocks = 0;
      }

      if (end == ZCRCW) {
        reply = resynchronise(s, file);
      } else if (receiver_interrupts(s, true)) {
        if (s.line_failure != 0) return kPhaseError;
        zm_status(s, "Trouble?");
        s.encoder.out.clear();
        s.line.discard_output();
        zm_send_data(s, buffer, 0, ZCRCE);
        reply = resynchronise(s, file);
      } else if (end == ZCRCE) {
        end_of_file = true;
        break;
      }
    }

    if (end_of_file) {
      zm_status(s, "Sending EOF");
      int acks = 0;
      do {
        zm_send_binary_header(s, ZEOF, s.tx_pos);
        reply = resynchronise(s, file);
      } while (reply == ZACK && ++acks < kMaxRetries);
      if (reply == ZRINIT) return kPhaseDone;
      if (reply == ZSKIP) return kPhaseSkipped;
      if (reply != ZRPOS || !progress.note_rpos(s)) return kPhaseError;
      zm_pause(s, 1);
      continue;
    }

    for (;;) {
      // Only a ZRINIT that answers the ZEOF confirms the file; one before it
      // means the receiver has started over without the rest of the data.
      if (reply == ZRINIT) return kPhaseError;
      if (reply == ZSKIP) return kPhaseSkipped;
      if (reply == ZACK) {
        progress.stalls = 0;
      } else if (reply == ZRPOS) {
        ++s.errors;
        zm_status(s, "Error(7)=%d", s.errors);
        s.block_length = std::max(s.block_length / 4, kMinBlock);
        s.blocks_needed = s.blocks_needed * 2 + 1;
        s.good_blocks = 0;
        if (!progress.note_rpos(s) || s.errors > kMaxErrors) {
          zm_status(s, "Too many errors");
          return kPhaseError;
        }
      } else {
        return kPhaseError;
      }
      // Anything still arriving may be another header.
      if (!receiver_interrupts(s, false)) break;
      if (s.line_failure != 0) return kPhaseError;
      reply = resynchronise(s, file);
    }
  }
}

// The file information: name in lower case, NUL, size and octal time.
void build_file_info(uint8_t* buffer, const std::string& name, uint32_t size, long mtime) {
  std::fill(buffer, buffer + kBufferSize, 0);
  size_t length = std::min(name.size(), static_cast<size_t>(kBufferSize - 64));
  for (size_t i = 0; i < length; ++i)
    buffer[i] = static_cast<uint8_t>(std::tolower(static_cast<unsigned char>(name[i])));
  snprintf(reinterpret_cast<char*>(buffer + length + 1), 63, "%lu %lo",
           static_cast<unsigned long>(size), static_cast<unsigned long>(mtime));
}

// Asks the receiver for its ZRINIT.  True once it came.
bool get_receiver_info(ZmodemSession& s) {
  zm_status(s, "Getting receiver info.");
  for (int attempt = 0; attempt < 4; ++attempt) {
    int type = zm_get_header(s);
    switch (type) {
      case ZRINIT:
        s.rx_buffer_length = static_cast<uint16_t>(s.rx_header[0] | s.rx_header[1] << 8);
        s.encoder.crc32 = (s.rx_header[3] & ZRINIT_CANFC32) != 0;
        s.encoder.escape_controls = (s.rx_header[3] & ZRINIT_ESCCTL) != 0;
        if (s.encoder.crc32) zm_status(s, "Using CRC 32");
        return true;
      case ZCHALLENGE:
        zm_send_hex_header(s, ZACK, s.rx_pos);
        break;
      case ZCOMMAND:
        zm_send_hex_header(s, ZRQINIT, 0);
        break;
      case ZRQINIT:
        if (s.rx_header[3] != ZCOMMAND) zm_send_hex_header(s, ZNAK, 0);
        break;
      case ZCAN:
      case ZM_NO_CARRIER:
      case ZM_TIMEOUT:
        return false;
      default:
        zm_send_hex_header(s, ZNAK, 0);
    }
  }
  return false;
}

// CRC-32 register over the whole file, for a receiver that asks with ZCRC.
uint32_t file_crc(int fd, uint8_t* buffer) {
  uint32_t reg = 0xFFFFFFFFu;
  lseek(fd, 0, SEEK_SET);
  for (;;) {
    ssize_t n = read_block(fd, buffer, kBufferSize);
    if (n <= 0) break;
    reg = crc32_register(buffer, static_cast<size_t>(n), reg);
  }
  lseek(fd, 0, SEEK_SET);
  return reg;
}

// Offers the file until the receiver says where to start.
PhaseResult offer_file(ZmodemSession& s, OpenFile& file, uint8_t* buffer,
                       const uint8_t* file_info) {
  for (int offers = 0; offers < kMaxRetries; ++offers) {
    if (ctrl_x_pressed(s)) {
      zm_cancel(s);
      zm_status(s, "Aborted by USER");
      return kPhaseError;
    }
    const uint8_t options[4] = {0, 0, 0, ZCRESUM};
    zm_send_binary_header_bytes(s, ZFILE, options);
    zm_send_data(s, file_info, kBufferSize, ZCRCW);

    int type;
    int inits = 0;
    do {
      type = zm_get_header(s);
    } while (type == ZRINIT && ++inits < kMaxRetries);

    switch (type) {
      case ZSKIP:
        return kPhaseSkipped;
      case ZRPOS:
        if (!seek_to(file, s.rx_pos)) {
          zm_status(s, "File positioning error to %lu", static_cast<unsigned long>(s.rx_pos));
          zm_send_hex_header(s, ZFERR, 0);
          return kPhaseError;
        }
        zm_status(s, "Setting start position =%lu", static_cast<unsigned long>(s.rx_pos));
        s.tx_pos = s.rx_pos;
        return data_phase(s, file, buffer);
      case ZCRC:
        zm_send_hex_header(s, ZCRC, file_crc(file.fd, buffer));
        break;
      case ZRINIT:
        return kPhaseError;  // nothing but ZRINITs
      default:
        if (is_failure(type)) return kPhaseError;
    }
  }
  return kPhaseError;
}

// Ends the session: ZFIN until the receiver answers it, then "OO".
void close_session(ZmodemSession& s) {
  for (int attempt = 0; attempt < kMaxRetries; ++attempt) {
    zm_send_binary_header(s, ZFIN, s.tx_pos);
    int type = zm_get_header(s);
    if (type == ZFIN) {
      zm_put_raw(s.encoder, 'O');
      zm_put_raw(s.encoder, 'O');
      zm_pause(s, 2);
      s.line.drain(kZmodemCharTimeout);
      return;
    }
    if (type == ZCAN || type == ZFERR || type == ZM_NO_CARRIER || type == ZM_TIMEOUT) return;
  }
}

std::string base_name(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

void report(ZmodemSession& s, const std::string& name, PhaseResult result, uint32_t size,
            uint64_t elapsed_ticks) {
  char text[300];
  long seconds = static_cast<long>(elapsed_ticks / 18);
  unsigned long bytes = size;
  if (result == kPhaseError)
    snprintf(text, sizeof text, "%s failed (%lu bytes)\n", name.c_str(), bytes);
  else if (result == kPhaseSkipped || seconds < 1)
    snprintf(text, sizeof text, "%s skipped (%lu bytes)\n", name.c_str(), bytes);
  else
    snprintf(text, sizeof text, "%s transferred @ %d CPS (%lu bytes)\n", name.c_str(),
             static_cast<int>(bytes / static_cast<unsigned long>(seconds)), bytes);
  s.line.trace(text);
}

}  // namespace

int zmodem_send_file(ZmodemLine& line, std::string_view path, bool last, bool slow_link) {
  ZmodemSession s(line);
  s.slow_link = slow_link;
  s.errors = 0;
  std::string name = base_name(path);
  std::string file_path(path);

  struct stat st;
  if (stat(file_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      st.st_size > static_cast<off_t>(UINT32_MAX)) {
    zm_status(s, "Unable to open(2) %s", name.c_str());
    if (last) close_session(s);
    return 0;
  }
  uint32_t size = static_cast<uint32_t>(st.st_size);
  zm_status(s, "Sending %s, size=%lu", name.c_str(), static_cast<unsigned long>(size));
  if (size == 0) {
    zm_status(s, "File is empty!");
    line.wait_ticks(18);
    return 0;
  }

  std::vector<uint8_t> file_info(kBufferSize);
  long mtime = st.st_mtime > 0 ? static_cast<long>(st.st_mtime) : 0;
  build_file_info(file_info.data(), name, size, mtime);

  zm_put_raw(s.encoder, 'r');
  zm_put_raw(s.encoder, 'z');
  zm_put_raw(s.encoder, '\r');
  zm_send_hex_header(s, ZRQINIT, 0);
  if (!get_receiver_info(s)) return 0;

  OpenFile file;
  file.fd = open(file_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file.fd < 0) {
    zm_status(s, "Cannot open '%s'", name.c_str());
    zm_cancel(s);
    return 0;
  }
  file.size = size;

  std::vector<uint8_t> buffer(kBufferSize);
  uint64_t start = line.ticks();
  PhaseResult result = offer_file(s, file, buffer.data(), file_info.data());
  if (result == kPhaseDone) line.file_confirmed(name);
  report(s, name, result, size, line.ticks() - start);
  close(file.fd);
  file.fd = -1;

  if (last) close_session(s);
  return result == kPhaseDone ? 1 : 0;
}

namespace {

bool has_wildcards(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

// The regular files matching a DOS file specification, in directory order.
std::vector<std::string> matching_files(std::string_view spec) {
  std::vector<std::string> files;
  struct stat st;
  if (!has_wildcards(spec)) {
    std::string path = dos_path(spec);
    if (!path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
      files.push_back(path);
    return files;
  }
  size_t slash = spec.find_last_of("/\\");
  std::string dir = slash == std::string_view::npos ? "."
                    : slash == 0                     ? "/"
                                                     : dos_path(spec.substr(0, slash));
  std::string pattern(slash == std::string_view::npos ? spec : spec.substr(slash + 1));
  if (pattern == "*.*") pattern = "*";  // DOS: also names without a dot
  DIR* d = opendir(dir.c_str());
  if (!d) return files;
  while (struct dirent* entry = readdir(d)) {
    if (fnmatch(pattern.c_str(), entry->d_name, FNM_CASEFOLD | FNM_PERIOD) != 0) continue;
    std::string path = dir + "/" + entry->d_name;
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) files.push_back(path);
  }
  closedir(d);
  return files;
}

}  // namespace

int zmodem_send(ZmodemLine& line, std::string_view file_spec, bool slow_link) {
  std::string spec(file_spec);
  if (spec.empty()) {
    line.status("Enter Filename:");
    spec = line.read_line(20);
  }
  std::vector<std::string> files = matching_files(spec);
  if (files.empty()) {
    std::string text = "Cannot open " + spec;
    line.status(text);
    return 0;
  }
  // Every file must go over: a failed early file is not hidden by a good
  // last one.
  int result = 1;
  for (size_t i = 0; i < files.size(); ++i) {
    line.status("Sending " + base_name(files[i]));
    line.wait_ticks(3);
    if (zmodem_send_file(line, files[i], i + 1 == files.size(), slow_link) != 1) result = 0;
  }
  line.status("ZMODEM completed");
  // Whatever the receiver still says goes to the trace.
  while (!line.user_break()) {
    int c = line.get(9);
    if (c < 0) break;
    char ch = static_cast<char>(c);
    line.trace(std::string_view(&ch, 1));
  }
  return result;
}
