/*
 * Shared helpers for the fixed-size settings records. read_settings_record loads a record and
 * reports whether the file was missing, short, long or exact; the field and trim helpers then pick
 * slot texts out of it. A missing file, a non-regular file and a read error all give the same
 * all-NUL record and the status missing.
 */
#include "settings/settings_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/binary_file.h"
#include "platform/dos_path.h"

namespace {

// The six C whitespace characters. These are the only ones settings_trim_end removes.
bool is_white(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads up to `limit` bytes; returns how many, or -1 on a read error.
long read_up_to(int fd, char* buffer, size_t limit) {
  // Loops because read may return fewer bytes than asked. It stops at end of file or once `limit`
  // is reached.
  size_t got = 0;
  while (got < limit) {
    ssize_t n = ::read(fd, buffer + got, limit - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<long>(got);
}

}  // namespace

SettingsRead read_settings_record(std::string_view dos_name, size_t record_size, std::string& record) {
  // Filled with NULs first, so every failure path and a short file leave NULs where no bytes were
  // read.
  record.assign(record_size, '\0');
  std::string path = dos_path(dos_name);
  if (path.empty()) return SettingsRead::missing;
  // Non-blocking so that a FIFO put where the file should be cannot hang start-up.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return SettingsRead::missing;
  struct stat st;
  // Rejects directories, devices and FIFOs, which all report missing just like an absent file.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return SettingsRead::missing;
  }
  // One byte more than a record tells a long file from an exact one.
  std::string buffer(record_size + 1, '\0');
  long got = read_up_to(fd, buffer.data(), buffer.size());
  ::close(fd);
  if (got < 0) return SettingsRead::missing;
  size_t n = static_cast<size_t>(got);
  record.replace(0, std::min(n, record_size), buffer, 0, std::min(n, record_size));
  // Example with a record_size of 281: a 300-byte file reads 282 bytes, keeps the first 281 and
  // reports long_file. A 200-byte file gives short_file, with bytes 200 to 280 left as NUL.
  if (n > record_size) return SettingsRead::long_file;
  if (n < record_size) return SettingsRead::short_file;
  return SettingsRead::ok;
}

std::string field_text(std::string_view record, const SlotField& field) {
  return slot_text(record, field.offset, field.size);
}

const SlotField* find_field(std::span<const SlotField> fields, std::string_view name) {
  for (const SlotField& field : fields) {
    // Reserved slots are never matched by name, and the first match wins.
    if (field.kind != SlotKind::reserved && field.name == name) return &field;
  }
  return nullptr;
}

std::string settings_trim(std::string_view text) {
  size_t start = 0;
  while (start < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[start]);
    // The leading trim drops control bytes and blanks (1 to 32) but stops at a NUL. For example,
    // "\x01 AB \t" becomes "AB", while "\0AB" keeps its NUL.
    if (c == 0 || c > 32) break;
    ++start;
  }
  return settings_trim_end(text.substr(start));
}

std::string settings_trim_end(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && is_white(static_cast<unsigned char>(text[end - 1]))) --end;
  return std::string(text.substr(0, end));
}

bool switch_on(std::string_view text) {
  return !text.empty() && (text[0] == 'Y' || text[0] == 'y');
}

std::string with_trailing_backslash(std::string_view dir) {
  std::string result(dir);
  // "" becomes "\", "ARCH" becomes "ARCH\", and "ARCH\" is left unchanged.
  if (result.empty() || result.back() != '\\') result += '\\';
  return result;
}
