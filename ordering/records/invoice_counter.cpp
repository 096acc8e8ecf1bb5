/*
 * Keeps the invoice counter, a file holding one decimal number, and advances it under an exclusive
 * lock. take_invoice_number builds a CounterLock, reads the current number through
 * read_invoice_counter, which parses with invoice_number_from_text, then calls
 * advance_invoice_counter_past to write the next number with replace_file_atomically; the lock
 * goes when the CounterLock leaves scope. read_invoice_counter and advance_invoice_counter_past
 * expect the caller to hold that lock already, while peek_invoice_number reads without it.
 */
#include "ordering/records/invoice_counter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>
#include <string>

#include "platform/binary_file.h"
#include "platform/dos_path.h"
#include "platform/file_lock.h"
#include "platform/text_file.h"

namespace {

constexpr size_t kCounterLineLimit = 14;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

bool invoice_number_from_text(std::string_view text, int32_t& number) {
  size_t end = text.find('\n');
  if (end != std::string_view::npos) text = text.substr(0, end);
  // Only the first line's first 14 characters count: fifteen digits are cut to fourteen, which
  // then pass INT32_MAX and fail.
  if (text.size() > kCounterLineLimit) text = text.substr(0, kCounterLineLimit);
  size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  bool negative = false;
  // "-0" still reads 0, because only a nonzero negative is refused below.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    value = value * 10 + (text[i] - '0');
    // Checking after each digit keeps value at most INT32_MAX before the next multiply, far inside
    // int64_t; any characters after the digits are ignored, so "42abc" reads 42.
    if (value > INT32_MAX) return false;
  }
  if (digits == 0 || (negative && value != 0)) return false;
  // INT32_MAX itself is refused, since the counter could never move past it.
  if (value >= INT32_MAX) return false;  // no next number to advance to
  number = static_cast<int32_t>(value);
  return true;
}

int32_t peek_invoice_number() {
  std::optional<std::string> text = read_text_file(kInvoiceCounterFile);
  // Any failure to read gives 1 here; read_invoice_counter tells an unreadable existing file
  // apart.
  if (!text) return 1;
  int32_t number = 0;
  return invoice_number_from_text(*text, number) ? number : 0;
}

CounterLock::CounterLock() {
  std::string inv = dos_path("INV");
  // A store set up without INV\ would lose every order without a word.
  if (!inv.empty()) ::mkdir(inv.c_str(), 0755);
  std::string lock_path = dos_path(kInvoiceCounterLockFile);
  fd_ = lock_path.empty() ? -1 : ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // held_ is false when the lock file could not be opened or locked; callers must check held()
  // before touching the counter.
  held_ = fd_ >= 0 && lock_range(fd_, 0, 1, LockKind::Exclusive, true);
}

CounterLock::~CounterLock() {
  if (held_) unlock_range(fd_, 0, 1);
  if (fd_ >= 0) ::close(fd_);
}

InvoiceNumberTaken read_invoice_counter(int32_t& number) {
  std::optional<std::string> text = read_text_file(kInvoiceCounterFile);
  int32_t current = 1;
  // An existing counter that cannot be read is not treated as missing, which would restart
  // numbering at 1.
  if (!text && dos_exists(kInvoiceCounterFile)) return InvoiceNumberTaken::cannot_write;  // never start again at 1
  if (text && !invoice_number_from_text(*text, current)) return InvoiceNumberTaken::damaged;
  number = current;
  return InvoiceNumberTaken::taken;
}

bool advance_invoice_counter_past(int32_t number) {
  int32_t current = 0;
  if (read_invoice_counter(current) != InvoiceNumberTaken::taken) return false;
  // The dos_exists test makes a missing counter get written even when its default 1 already
  // exceeds `number`.
  if (dos_exists(kInvoiceCounterFile) && current > number) return true;
  // number + 1 must stay below INT32_MAX, or invoice_number_from_text would refuse the file
  // afterwards.
  if (number >= INT32_MAX - 1) return false;
  return replace_file_atomically(kInvoiceCounterFile, std::to_string(number + 1));
}

InvoiceNumberTaken take_invoice_number(int32_t& number) {
  CounterLock lock;
  if (!lock.held()) return InvoiceNumberTaken::cannot_write;
  int32_t current = 0;
  InvoiceNumberTaken result = read_invoice_counter(current);
  if (result != InvoiceNumberTaken::taken) return result;
  // A counter reading "41" gives 41 and then holds "42".
  if (!advance_invoice_counter_past(current)) return InvoiceNumberTaken::cannot_write;
  number = current;
  return InvoiceNumberTaken::taken;
}
