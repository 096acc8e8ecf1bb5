/*
 * Maps order journal entries to files in the current directory and does their raw file work. It
 * lists entry numbers from file names, reads an entry under a size cap, appends done marks, and
 * removes or renames an entry. Entries are written through replace_file_atomically with owner-only
 * mode 0600.
 */
#include "ordering/journal/journal_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>

#include "platform/binary_file.h"
#include "platform/dos_path.h"

namespace {

// 16 << 20 is 16,777,216 bytes.
constexpr size_t kEntryLimit = 16u << 20;

// "ORDER<digits>.JNL" in any case: the number, or -1.
long entry_number_of(const char* name) {
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  std::string n;
  for (const char* p = name; *p; ++p) n += upper(*p);
  // Ten characters is the shortest match: five for ORDER, one digit and four for .JNL. For
  // example, "order7.jnl" upper-cases to ORDER7.JNL and yields 7.
  if (n.size() < 10 || n.compare(0, 5, "ORDER") != 0 || n.compare(n.size() - 4, 4, ".JNL") != 0) return -1;
  std::string digits = n.substr(5, n.size() - 9);
  if (digits.empty() || digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
  long long value = std::stoll(digits);
  // INT32_MAX itself is refused, like the invoice range read_entry accepts, which ends at
  // INT32_MAX - 1; ten digits always fit a long long.
  return value < INT32_MAX ? static_cast<long>(value) : -1;
}

}  // namespace

std::string journal_entry_name(int32_t number) { return "ORDER" + std::to_string(number) + ".JNL"; }

std::vector<int32_t> journal_entry_numbers() {
  std::vector<int32_t> numbers;
  DIR* dir = ::opendir(".");
  if (!dir) return numbers;
  while (const dirent* entry = ::readdir(dir)) {
    long number = entry_number_of(entry->d_name);
    if (number >= 0) numbers.push_back(static_cast<int32_t>(number));
  }
  ::closedir(dir);
  std::sort(numbers.begin(), numbers.end());
  // Names that differ only in case give one number, so duplicates are dropped after sorting.
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

bool write_journal_entry(const OrderEntry& entry) {
  return replace_file_atomically(journal_entry_name(entry.invoice_number), entry_text(entry), 0600);
}

std::optional<std::string> read_journal_entry(int32_t number) {
  int fd = open_dos_file(journal_entry_name(number), O_RDONLY);
  if (fd < 0) return std::nullopt;
  std::string text;
  bool ok = read_descriptor(fd, kEntryLimit, text) && text.size() <= kEntryLimit;
  ::close(fd);
  if (!ok) return std::nullopt;
  return text;
}

bool mark_effect_done(int32_t number, Effect effect) {
  // Never created here: a mark without its entry would be no entry at all.
  int fd = open_dos_file(journal_entry_name(number), O_WRONLY | O_APPEND);
  if (fd < 0) return false;
  std::string mark = done_mark(effect);
  // A short write counts as failure, and the descriptor is closed either way.
  bool ok = ::write(fd, mark.data(), mark.size()) == static_cast<ssize_t>(mark.size());
  return ::close(fd) == 0 && ok;
}

bool remove_journal_entry(int32_t number) {
  std::string path = dos_path(journal_entry_name(number));
  // An empty result from dos_path is treated as failure rather than passed to unlink.
  return !path.empty() && ::unlink(path.c_str()) == 0;
}

bool set_journal_entry_aside(int32_t number) {
  std::string path = dos_path(journal_entry_name(number));
  std::string aside = dos_path("ORDER" + std::to_string(number) + ".BAD");
  return !path.empty() && !aside.empty() && ::rename(path.c_str(), aside.c_str()) == 0;
}
