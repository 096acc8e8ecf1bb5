/*
 * Names the checks table for a day, appends one CheckRecord to it under the table's lock, and
 * searches a table for an earlier copy of a check. append_check pins the file by descriptor before
 * locking. After the lock it makes sure the path still leads to that same file, and it asks for a
 * new name when the path no longer does. Both append_check and find_check accept a table only when
 * its layout matches the check field definitions exactly.
 */
#include "ordering/records/checks_table_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/dos_path.h"
#include "settings/settings_record.h"

namespace {

constexpr long kMaxTransId = 99999;  // TRANS_ID is five digits wide

// A table passes only when its field count, its record size and each field's name, type, length
// and decimals all equal the definitions, so a stored record can be read straight into a
// CheckRecord.
bool layout_is_checks(int table) {
  if (table_field_count(table) != kCheckFieldCount) return false;
  if (record_struct_size(table) != static_cast<long>(sizeof(CheckRecord))) return false;
  const FieldDef* want = check_field_definitions();
  for (int i = 0; i < kCheckFieldCount; ++i) {
    FieldDef have{};
    if (table_field_info(table, i, &have) != 0) return false;
    if (std::strcmp(have.name, want[i].name) != 0 || have.type != want[i].type ||
        have.length != want[i].length || have.decimals != want[i].decimals)
      return false;
  }
  return true;
}

// Texts without trailing blanks, as a table gives them back.
std::string stored_text(const char* text, size_t size) {
  // strnlen stops at the definition's width, so a text field never reads into the next field's
  // bytes.
  std::string value(text, strnlen(text, size));
  while (!value.empty() && value.back() == ' ') value.pop_back();
  return value;
}

// Two checks are the same when every field but TRANS_ID (field 4) holds
// the same value as the table stores it.
bool same_check(int table, const CheckRecord& a, const CheckRecord& b) {
  const FieldDef* fields = check_field_definitions();
  const char* pa = reinterpret_cast<const char*>(&a);
  const char* pb = reinterpret_cast<const char*>(&b);
  for (int i = 0; i < kCheckFieldCount; ++i) {
    // TRANS_ID is left out because it is the record number given at append time, so an earlier
    // copy of the same check carries a different one.
    if (i == 3) continue;
    long at = record_field_offset(table, i);
    if (at < 0) return false;
    switch (fields[i].type) {
      case 'C':
        if (stored_text(pa + at, fields[i].length) != stored_text(pb + at, fields[i].length)) return false;
        break;
      case 'N': {
        char ta[64], tb[64];
        // Numbers are compared as printed at the field's decimals, so a CK_AMNT of 12.301 and one
        // of 12.30 both print "12.30" and count as equal.
        std::snprintf(ta, sizeof ta, "%.*f", fields[i].decimals, record_get_number(pa, at));
        std::snprintf(tb, sizeof tb, "%.*f", fields[i].decimals, record_get_number(pb, at));
        if (std::strcmp(ta, tb) != 0) return false;
        break;
      }
      default:
        // D fields hold day numbers and are compared as 32-bit integers.
        if (record_get_int32(pa, at) != record_get_int32(pb, at)) return false;
    }
  }
  return true;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

char month_code(int month) {
  if (month >= 1 && month <= 9) return static_cast<char>('0' + month);
  if (month >= 10 && month <= 12) return static_cast<char>('A' + month - 10);
  return '0';
}

char day_code(int day) {
  if (day >= 1 && day <= 9) return static_cast<char>('0' + day);
  if (day >= 10 && day <= 31) return static_cast<char>('A' + day - 10);
  return '0';
}

std::string checks_table_base(int month, int day, std::string_view merchant_id,
                              std::string_view archive_directory) {
  std::string prefix{month_code(month), day_code(day)};
  std::string merchant(merchant_id);
  std::string archive = with_trailing_backslash(archive_directory);
  for (long n = 0;; ++n) {
    std::string base = prefix + std::to_string(n) + merchant;
    // For October 5th and merchant "12345", the name A5012345 is used unless A5012345.ZIP is
    // archived; in that case A5112345 is tried, and so on. From n = 1000000 on, the name is
    // returned without looking.
    if (n >= 1000000 || !dos_exists(archive + base + ".ZIP")) return base;
  }
}

CheckAppend append_check(const std::function<std::string()>& table_name, CheckRecord& record, long* record_number) {
  // Only a table removed or replaced during the lock wait starts another pass; every other outcome
  // returns in the pass it happens in. Five such passes in a row end as cannot_write.
  for (int attempt = 0; attempt < 5; ++attempt) {
    std::string name = table_name();
    std::string path = dos_path(name + ".DBF");
    // An existing file is never made again; only a missing name is created, with owner-only
    // permissions.
    if (::access(path.c_str(), F_OK) != 0 &&
        table_create_if_missing(name.c_str(), kCheckFieldCount, check_field_definitions(), 0600) != 0)
      return CheckAppend::cannot_create;
    path = dos_path(name + ".DBF");

    // Held open until the end so the file's identity cannot be reused.
    int pin = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat pinned;
    // A directory or device at the table's name counts as cannot_open, just as an unreadable file
    // does.
    if (pin < 0 || ::fstat(pin, &pinned) != 0 || !S_ISREG(pinned.st_mode)) {
      if (pin >= 0) ::close(pin);
      return CheckAppend::cannot_open;
    }
    int table = table_open(name.c_str());
    if (table < 0) {
      ::close(pin);
      return CheckAppend::cannot_open;
    }
    if (!layout_is_checks(table)) {
      table_close(table);
      ::close(pin);
      return CheckAppend::wrong_layout;
    }
    // Each try waits up to kLockWaitMs; a check is worth waiting a little longer for.
    bool locked = false;
    for (int tries = 0; tries < 3 && !locked; ++tries) locked = table_lock(table) == 0;
    if (!locked) {
      table_close(table);
      ::close(pin);
      return CheckAppend::cannot_write;
    }
    struct stat now;
    // A failed stat is treated like a replaced file, so the table is named again.
    if (::stat(path.c_str(), &now) != 0 || !same_file(now, pinned)) {
      // Sent and removed by the uploader while this waited: name it again.
      table_unlock(table);
      table_close(table);
      ::close(pin);
      continue;
    }
    CheckAppend result = CheckAppend::cannot_write;
    long count = table_count(table);
    // TRANS_ID keeps to five digits: with 99998 records the new one gets 99999, and with 99999 the
    // table counts as full and the result is cannot_write.
    if (count >= 0 && count < kMaxTransId) {
      // TRANS_ID is the record's number, known while the lock keeps other
      // appenders out; the record goes in whole, so a crash never leaves a
      // counted blank check for the uploader to send.
      record.trans_id = static_cast<double>(count + 1);
      long r = record_append(table, &record);
      // If the library put the record anywhere other than count + 1, TRANS_ID is set to the actual
      // number and written again. A failed rewrite makes the append report cannot_write.
      if (r > 0 && r != count + 1) {
        record.trans_id = static_cast<double>(r);
        if (record_write(table, r, &record) != 0) r = -1;
      }
      if (r > 0) {
        result = CheckAppend::appended;
        if (record_number) *record_number = r;
      }
    }
    table_unlock(table);
    table_close(table);
    ::close(pin);
    return result;
  }
  return CheckAppend::cannot_write;
}


CheckFound find_check(const std::string& dos_name, const CheckRecord& record) {
  if (!dos_exists(dos_name + ".DBF")) return CheckFound::no_table;
  int table = table_open(dos_name.c_str());
  if (table < 0) return CheckFound::cannot_read;
  CheckFound result = CheckFound::cannot_read;
  // A failure to open the table, a layout mismatch or a lock that cannot be taken all give
  // cannot_read.
  if (layout_is_checks(table) && table_lock(table) == 0) {
    result = CheckFound::not_found;
    long count = table_count(table);
    CheckRecord stored{};
    // Scans from record 1 and stops at the first match or the first read error.
    for (long r = 1; r <= count && result == CheckFound::not_found; ++r) {
      if (record_read(table, r, &stored) < 0) result = CheckFound::cannot_read;
      else if (same_check(table, stored, record)) result = CheckFound::found;
    }
    table_unlock(table);
  }
  table_close(table);
  return result;
}
