// Sending files: the receiver's capabilities, the offer, the choice of data
// phase and the closing of the session.
#include <dirent.h>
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
#include "uploader/zmodem_steps.h"

namespace {

// The file information: name in lower case, NUL, size and octal time, in a
// buffer of kStandardBlock bytes that starts all zero.  Returns the length of
// the information with the NUL that ends it.
size_t build_file_info(uint8_t* buffer, const std::string& name, uint32_t size, long mtime) {
  std::fill(buffer, buffer + kStandardBlock, 0);
  size_t length = std::min(name.size(), static_cast<size_t>(kStandardBlock - 64));
  for (size_t i = 0; i < length; ++i)
    buffer[i] = static_cast<uint8_t>(std::tolower(static_cast<unsigned char>(name[i])));
  int written = snprintf(reinterpret_cast<char*>(buffer + length + 1), 63, "%lu %lo",
                         static_cast<unsigned long>(size), static_cast<unsigned long>(mtime));
  return length + 1 + static_cast<size_t>(written) + 1;
}

// Streaming needs a receiver that answers while it takes data and sets no
// buffer limit; with any other the standard way is kept.
void choose_data_mode(ZmodemSession& s) {
  const uint8_t both = ZRINIT_CANFDX | ZRINIT_CANOVIO;
  s.streaming = s.mode != ZmodemMode::standard && (s.rx_header[3] & both) == both &&
                s.rx_buffer_length == 0;
  s.encoder.lean = s.streaming;
  // Long subpackets only under a 32-bit CRC, which still guards 8 KiB well.
  bool long_blocks = s.streaming && s.mode == ZmodemMode::stream_8k && s.encoder.crc32;
  s.max_block = long_blocks ? kLargestBlock : kStandardBlock;
  if (s.streaming) zm_status(s, "Streaming, blocks up to %d", s.max_block);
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
        choose_data_mode(s);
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
    ssize_t n = read_block(fd, buffer, kStandardBlock);
    if (n <= 0) break;
    reg = crc32_register(buffer, static_cast<size_t>(n), reg);
  }
  lseek(fd, 0, SEEK_SET);
  return reg;
}

// Offers the file until the receiver says where to start.  The standard way
// sends the information padded to 1,024 bytes, streaming at its length.
PhaseResult offer_file(ZmodemSession& s, OpenFile& file, uint8_t* buffer,
                       const uint8_t* file_info, size_t info_length) {
  for (int offers = 0; offers < kMaxRetries; ++offers) {
    if (ctrl_x_pressed(s)) {
      zm_cancel(s);
      zm_status(s, "Aborted by USER");
      return kPhaseError;
    }
    const uint8_t options[4] = {0, 0, 0, ZCRESUM};
    zm_send_binary_header_bytes(s, ZFILE, options);
    zm_send_data(s, file_info, s.streaming ? info_length : kStandardBlock, ZCRCW);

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
        return s.streaming ? streaming_data_phase(s, file, buffer)
                           : standard_data_phase(s, file, buffer);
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

int zmodem_send_file(ZmodemLine& line, std::string_view path, bool last, bool slow_link,
                     ZmodemMode mode) {
  ZmodemSession s(line);
  s.slow_link = slow_link;
  s.mode = mode;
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

  std::vector<uint8_t> file_info(kStandardBlock);
  long mtime = st.st_mtime > 0 ? static_cast<long>(st.st_mtime) : 0;
  size_t info_length = build_file_info(file_info.data(), name, size, mtime);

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

  std::vector<uint8_t> buffer(kLargestBlock);
  uint64_t start = line.ticks();
  PhaseResult result = offer_file(s, file, buffer.data(), file_info.data(), info_length);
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

int zmodem_send(ZmodemLine& line, std::string_view file_spec, bool slow_link, ZmodemMode mode) {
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
    // The receiver is running once its "**" has been seen; only the
    // standard way keeps its pause before each file.
    if (mode == ZmodemMode::standard) line.wait_ticks(3);
    if (zmodem_send_file(line, files[i], i + 1 == files.size(), slow_link, mode) != 1) result = 0;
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
