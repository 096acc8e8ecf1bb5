#include "ordering/journal/entry_effects.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "ordering/records/checks_table_file.h"
#include "ordering/records/customer_file.h"
#include "ordering/records/invoice_counter.h"
#include "platform/binary_file.h"
#include "platform/dos_path.h"
#include "settings/settings_record.h"

namespace {

std::string order_name(const OrderEntry& entry) {
  char text[32];
  std::snprintf(text, sizeof text, "Order %05d", static_cast<int>(entry.invoice_number));
  return text;
}

void tell(EntryOutcome& outcome, const OrderEntry& entry, const std::string& text) {
  outcome.problems.push_back(order_name(entry) + ": " + text);
}

bool counter(const OrderEntry& entry, EntryOutcome& outcome) {
  if (advance_invoice_counter_past(entry.invoice_number)) return true;
  tell(outcome, entry, "the invoice counter INV\\QMART.CNT cannot be advanced past its number");
  return false;
}

bool stock(const OrderEntry& entry, OrderCatalog& catalog, EntryOutcome& outcome) {
  if (!entry.lines.empty() && !catalog.is_open()) {
    outcome.stock_not_written = true;
    tell(outcome, entry, "the catalog QMART.DBF cannot be opened; the stock of its items is not lowered");
    return true;
  }
  for (const EntryLine& line : entry.lines) {
    switch (catalog.change_stock(line.record, line.stock_number, line.before, line.after)) {
      case StockChange::changed:
      case StockChange::already:
        break;
      case StockChange::not_the_item:
        tell(outcome, entry, "item " + std::to_string(line.record) + " of QMART.DBF no longer holds stock number " +
                                 line.stock_number + " with the stock the order saw; its stock is left as it is");
        break;
      case StockChange::failed:
        outcome.stock_not_written = true;
        tell(outcome, entry, "the stock of item " + std::to_string(line.record) + " could not be written to QMART.DBF");
        break;
    }
  }
  return true;  // an item is never lowered twice: what could not be done is told, not tried again
}

bool read_at(int fd, std::string& out, size_t n, off_t at) {
  out.assign(n, '\0');
  return n == 0 || ::pread(fd, out.data(), n, at) == static_cast<ssize_t>(n);
}

bool write_at(int fd, const std::string& bytes, off_t at) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The copy goes where the archive file ended when the order was taken:
// written again over a copy a crash cut short, and left alone when it is
// there whole.
bool archive(const OrderEntry& entry, EntryOutcome& outcome) {
  if (entry.archive_name.empty()) return true;
  int fd = open_private_file(entry.archive_name, O_RDWR | O_CREAT);
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    if (fd >= 0) ::close(fd);
    tell(outcome, entry, "the archive copy " + entry.archive_name + " cannot be written");
    return false;
  }
  const std::string& bytes = entry.archive_bytes;
  off_t at = entry.archive_offset;
  off_t end = at + static_cast<off_t>(bytes.size());
  std::string there;
  bool ok = true;
  if (st.st_size >= end && read_at(fd, there, bytes.size(), at) && there == bytes) {
    ok = true;
  } else if (st.st_size >= at && st.st_size <= end) {
    ok = write_at(fd, bytes, at);
  } else {
    tell(outcome, entry, entry.archive_name + " changed while the order was being completed; its copy is added at the end");
    ok = write_at(fd, bytes, st.st_size);
  }
  // On disk before the entry that could write it again is removed: a machine
  // that stops (not only a killed node) keeps the copy.
  if (ok && ::fdatasync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (!ok) tell(outcome, entry, "the archive copy " + entry.archive_name + " cannot be written");
  return ok;
}

bool note(const OrderEntry& entry, EntryOutcome& outcome) {
  if (entry.note_name.empty() || write_private_file(entry.note_name, entry.note_bytes)) return true;
  tell(outcome, entry, "the purchase note " + entry.note_name + " cannot be written");
  return false;
}

bool customer(const OrderEntry& entry, EntryOutcome& outcome) {
  if (entry.customer.position < 2) return true;
  switch (save_customer_record_of_caller(kCustomerFile, entry.customer)) {
    case CustomerSave::saved: return true;
    case CustomerSave::not_there:
      tell(outcome, entry, "record " + std::to_string(entry.customer.position) +
                               " of QMART.USE holds another caller now; the order's customer details are not written");
      return true;
    case CustomerSave::failed: break;
  }
  tell(outcome, entry, "the customer record cannot be written to QMART.USE");
  return false;
}

// Today's checks table for the entry's merchant: where a check goes when the
// table the order named has been sent since.
std::string todays_table(const OrderEntry& entry) {
  std::time_t now = std::time(nullptr);
  std::tm day{};
  localtime_r(&now, &day);
  return with_trailing_backslash(entry.checks_location) +
         checks_table_base(day.tm_mon + 1, day.tm_mday, entry.merchant_id, entry.archive_directory);
}

// The uploader has sent the table the order named (and filed its ZIP).
bool table_sent(const OrderEntry& entry) {
  std::string base = entry.check_table.substr(entry.check_table.find_last_of("\\/") + 1);
  return dos_exists(with_trailing_backslash(entry.archive_directory) + base + ".ZIP");
}

// Where an earlier attempt may have left the check: true when it is there.
// `pending` turns true when the question cannot be answered now.
bool check_already_there(const OrderEntry& entry, EntryOutcome& outcome, bool& pending) {
  if (dos_exists(entry.check_table + ".DBF")) {
    CheckFound found = find_check(entry.check_table, entry.check);
    pending = found == CheckFound::cannot_read;
    if (pending) tell(outcome, entry, "the checks table " + entry.check_table + ".DBF cannot be read to look for its check");
    return found == CheckFound::found;
  }
  if (!table_sent(entry)) return false;
  // Sent since: the check is either in the next batch (carried there) or in
  // the batch that went.  The second cannot be told from here.
  if (find_check(todays_table(entry), entry.check) == CheckFound::found) return true;
  tell(outcome, entry, "its check may have gone with " + entry.check_table +
                           ", which was sent before the order was completed; it is not recorded again: look for it there");
  return true;
}

bool check(const OrderEntry& entry, bool fresh, EntryOutcome& outcome) {
  if (!entry.has_check) return true;
  bool pending = false;
  if (!fresh && check_already_there(entry, outcome, pending)) return true;
  if (pending) return false;
  CheckRecord record = entry.check;
  bool first = true;
  std::string table;
  auto table_name = [&]() {
    table = first ? entry.check_table : todays_table(entry);
    first = false;
    return table;
  };
  switch (append_check(table_name, record, &outcome.check_record)) {
    case CheckAppend::appended:
      outcome.check_file = dos_path(table + ".DBF");
      return true;
    case CheckAppend::cannot_create:
      outcome.checks_table_not_created = true;
      tell(outcome, entry, "its check cannot be recorded: the checks table " + dos_path(table + ".DBF") +
                               " cannot be created");
      return false;
    case CheckAppend::cannot_open:
      tell(outcome, entry, "its check is not recorded yet: the checks table " + dos_path(table + ".DBF") +
                               " cannot be opened or is damaged");
      return false;
    case CheckAppend::wrong_layout:
      tell(outcome, entry, "its check is not recorded yet: " + dos_path(table + ".DBF") + " is not a checks table");
      return false;
    case CheckAppend::cannot_write: break;
  }
  tell(outcome, entry, "its check is not recorded yet: the checks table " + dos_path(table + ".DBF") +
                           " could not be written");
  return false;
}

}  // namespace

bool apply_effect(Effect effect, const OrderEntry& entry, OrderCatalog& catalog, bool fresh, EntryOutcome& outcome) {
  switch (effect) {
    case Effect::counter: return counter(entry, outcome);
    case Effect::stock: return stock(entry, catalog, outcome);
    case Effect::archive: return archive(entry, outcome);
    case Effect::note: return note(entry, outcome);
    case Effect::customer: return customer(entry, outcome);
    case Effect::check: return check(entry, fresh, outcome);
  }
  return false;
}
