/*
 * Reads and writes QMART.STD, a 24-byte binary record of four 6-byte slots, each holding the
 * handling charge for one payment method as NUL-terminated text. read_handling_file makes the file
 * with zero charges when it is missing, then reads the file back and decodes the slots. Writing
 * encodes all four charges first and only then replaces the file atomically. handling_charge_for
 * maps a payment method code to its slot's charge.
 */
#include "rules/handling.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/binary_file.h"
#include "platform/dos_path.h"
#include "rules/numbers.h"

namespace {

constexpr size_t kSlotSize = 6;
// The offsets are consecutive multiples of kSlotSize, in the order cash on delivery, money order,
// credit card, check.
constexpr size_t kCodSlot = 0;
constexpr size_t kMoneyOrderSlot = 6;
constexpr size_t kCreditCardSlot = 12;
constexpr size_t kCheckSlot = 18;

double slot_number(std::string_view record, size_t offset) {
  return column_number(slot_text(record, offset, kSlotSize));
}

bool put_charge(std::string& record, size_t offset, double charge, std::string_view name,
                std::string& error) {
  std::string column;
  // The width is one less than the slot to leave room for a terminating NUL; e.g. 2.5 is laid out
  // as "  2.5" and stored as "2.5".
  if (!fit_rule_number(charge, kSlotSize - 1, column)) {
    error = std::string("the ") + std::string(name) + " charge does not fit in 5 characters";
    return false;
  }
  // The slot holds the number itself; the blanks of the column are not needed.
  size_t first = column.find_first_not_of(' ');
  put_slot_text(record, offset, kSlotSize, column.substr(first));
  return true;
}

// Makes a missing file with the default record.  Another node making it at
// the same moment is fine: whichever file exists is read afterwards.
bool create_default_file(const std::string& path) {
  // O_EXCL makes creation fail when the file already exists, so an existing file is never
  // overwritten; EEXIST then counts as success.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return errno == EEXIST;
  std::string record = default_handling_record();
  bool ok = ::write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
  if (::close(fd) != 0) ok = false;
  // A partly written file is removed so that a later read does not find a damaged record.
  if (!ok) ::unlink(path.c_str());
  return ok;
}

}  // namespace

double handling_charge_for(const HandlingCharges& charges, int method) {
  switch (method) {
    case kPayCreditCard: return charges.credit_card;
    case kPayCod: return charges.cod;
    case kPayMoneyOrder: return charges.money_order;
    case kPayCheck: return charges.check;
    // kPayNone and unknown codes get no fixed charge.
    default: return 0;
  }
}

HandlingCharges handling_from_record(std::string_view record) {
  HandlingCharges charges;
  charges.cod = slot_number(record, kCodSlot);
  charges.money_order = slot_number(record, kMoneyOrderSlot);
  charges.credit_card = slot_number(record, kCreditCardSlot);
  charges.check = slot_number(record, kCheckSlot);
  return charges;
}

bool handling_record(const HandlingCharges& charges, std::string& record, std::string& error) {
  // The record starts as all NULs, so every byte a slot's text leaves free serves as its
  // terminator.
  std::string out(kHandlingRecordSize, '\0');
  if (!put_charge(out, kCodSlot, charges.cod, "cod", error) ||
      !put_charge(out, kMoneyOrderSlot, charges.money_order, "money_order", error) ||
      !put_charge(out, kCreditCardSlot, charges.credit_card, "credit_card", error) ||
      !put_charge(out, kCheckSlot, charges.check, "check", error)) {
    return false;
  }
  // record changes only when all four charges fit; on failure it keeps its old contents.
  record = std::move(out);
  return true;
}

std::string default_handling_record() {
  std::string record(kHandlingRecordSize, '\0');
  for (size_t offset : {kCodSlot, kMoneyOrderSlot, kCreditCardSlot, kCheckSlot}) {
    put_slot_text(record, offset, kSlotSize, "0.00");
  }
  return record;
}

HandlingFileRead read_handling_file(std::string_view dos_name, HandlingCharges& charges) {
  // Charges are reset first, so every failing path returns zero charges.
  charges = HandlingCharges{};
  std::string path = dos_path(dos_name);
  // An empty path is treated as unavailable before any file is touched.
  if (path.empty()) return HandlingFileRead::unavailable;
  HandlingFileRead outcome = HandlingFileRead::read;
  if (!dos_exists(dos_name)) {
    if (!create_default_file(path)) return HandlingFileRead::unavailable;
    outcome = HandlingFileRead::created;
  }
  // The file is read even right after being created, so a file another node made at the same
  // moment is the one used.
  std::optional<std::string> record = read_binary_file(dos_name);
  if (!record) return HandlingFileRead::unavailable;
  charges = handling_from_record(*record);
  return outcome;
}

bool write_handling_file(std::string_view dos_name, const HandlingCharges& charges, std::string& error) {
  std::string record;
  if (!handling_record(charges, record, error)) return false;
  if (!replace_file_atomically(dos_name, record, 0644)) {
    error = "cannot write " + std::string(dos_name);
    return false;
  }
  return true;
}
