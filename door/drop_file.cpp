/*
 * Turns a drop-file path into session fields. read_drop_file names the kind from the path and
 * hands PCBOARD.SYS to pcboard_open. For any other kind it reads the whole text file and passes
 * the bytes to read_text_drop, which sets display defaults, runs the reader for that kind and
 * stamps the door's start time. Each step returns 0 or an error code, and the first non-zero code
 * goes back unchanged.
 */
#include "door/drop_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <string>

#include "door/drop_file_readers.h"
#include "door/pcboard_sys.h"
#include "platform/binary_file.h"
#include "platform/dos_path.h"

namespace {

// Reads a whole text drop file.  Returns 0, 1 or 9.
int read_whole_file(const char* path, std::string& bytes) {
  std::string real = dos_path(path);
  // An empty result from dos_path counts as a file that cannot be opened.
  if (real.empty()) return 1;
  int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);  // a FIFO must not hang the door
  if (fd < 0) return 1;
  struct stat st;
  // Anything but a regular file, such as a directory or a FIFO, gives 1.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return 1;
  }
  if (st.st_size > static_cast<off_t>(TEXT_DROP_MAX_SIZE)) {
    ::close(fd);
    return 9;
  }
  bool ok = read_descriptor(fd, TEXT_DROP_MAX_SIZE, bytes);
  ::close(fd);
  if (!ok) return 1;
  // Checked again on the bytes actually read, since the file may have grown after fstat.
  return bytes.size() > TEXT_DROP_MAX_SIZE ? 9 : 0;
}

}  // namespace

int recognise_drop_file(const char* path, DoorSession& s) {
  std::string upper = path ? path : "";
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  // The first match wins and any part of the path counts, so /bbs/pcboard/DOOR.SYS is read as
  // PCBOARD.SYS.
  if (upper.find("PCBOARD") != std::string::npos) {
    s.drop_kind = DropFileKind::PCBOARD_SYS;
  } else if (upper.find("CALLINFO.BBS") != std::string::npos) {
    s.drop_kind = DropFileKind::CALLINFO_BBS;
  } else if (size_t at = upper.find("DORINFO"); at != std::string::npos) {
    s.drop_kind = DropFileKind::DORINFO;
    // DORINFO1.DEF is node 1; a name without a node character gives no node.
    char node = at + 7 < upper.size() ? upper[at + 7] : '\0';
    set_text(s.door_node, std::isalnum(static_cast<unsigned char>(node)) ? std::string_view(&node, 1) : "");
  } else if (upper.find("DOOR.SYS") != std::string::npos) {
    s.drop_kind = DropFileKind::DOOR_SYS;
  } else if (upper.find("GENERIC.SYS") != std::string::npos) {
    s.drop_kind = DropFileKind::GENERIC_SYS;
  } else if (upper.find("DOOR32.SYS") != std::string::npos) {
    s.drop_kind = DropFileKind::DOOR32_SYS;
  } else {
    return 3;
  }
  return 0;
}

int read_text_drop(DropFileKind kind, std::string_view bytes, DoorSession& s, const LocalTime& now) {
  // A one-byte file gives 2 before any session field changes; an empty file still goes on to its
  // reader.
  if (bytes.size() == 1) return 2;
  DropLines in(bytes);
  // These defaults come before the reader, so a reader's own value, such as the display flag from
  // DOOR.SYS, wins.
  s.drop_kind = kind;
  s.door_page_length_known = false;
  s.pcboard_older_layout = false;
  s.door_display_on = true;
  switch (kind) {
    case DropFileKind::DOOR_SYS: read_door_sys(in, s); break;
    case DropFileKind::DORINFO: read_dorinfo(in, s); break;
    case DropFileKind::CALLINFO_BBS: read_callinfo_bbs(in, s); break;
    case DropFileKind::GENERIC_SYS: read_generic_sys(in, s); break;
    case DropFileKind::DOOR32_SYS:
      if (int code = read_door32_sys(in, s); code != 0) return code;
      break;
    // PCBOARD.SYS has no text reader and gives 3 here.
    default: return 3;
  }
  // The door's own start time stands for when the caller entered it.
  format_clock(now, s.start_clock);
  set_text(s.logon_time, std::string_view(s.start_clock, 5));
  return 0;
}

int read_drop_file(const char* path, DoorSession& s) {
  int code = recognise_drop_file(path, s);
  if (code != 0) return code;
  if (s.drop_kind == DropFileKind::PCBOARD_SYS) return pcboard_open(path, s);

  std::string bytes;
  code = read_whole_file(path, bytes);
  if (code != 0) return code;
  return read_text_drop(s.drop_kind, bytes, s, local_time_now());
}
