#include "ordering/records/checks_table.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "call/leave.h"
#include "call/store_state.h"
#include "door/door.h"
#include "door/local_console.h"
#include "ordering/records/sales_log.h"
#include "platform/dos_path.h"
#include "settings/settings_record.h"

CheckSettings check_settings;

namespace {

constexpr long kMaxTransId = 99999;  // TRANS_ID is five digits wide

void tell_sysop(const std::string& text) {
  local_write(text, false);
  local_console_flush();
}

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

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// True when `amount` prints within CK_AMNT's seven characters.
bool amount_fits(double amount) {
  if (!std::isfinite(amount)) return false;
  char text[64];
  return std::snprintf(text, sizeof text, "%.2f", amount) <= 7;
}

}  // namespace

void read_check_settings() {
  if (load_check_settings("CK.DAT", check_settings) == SettingsRead::missing) {
    tell_sysop("Can not open CK.DAT!");
    ::poll(nullptr, 0, 5000);
    leave_store_for("CK.DAT cannot be opened in the store's directory: write it with qmart-setup write check");
  }
}

bool bank_details_asked() { return bank_details_on(check_settings); }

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
    if (n >= 1000000 || !dos_exists(archive + base + ".ZIP")) return base;
  }
}

long check_day_number(std::string_view door_date, int this_year) {
  if (door_date.size() != 8) return 0;
  int yy = 0;
  for (size_t i = 6; i < 8; ++i) {
    if (door_date[i] < '0' || door_date[i] > '9') return 0;
    yy = yy * 10 + (door_date[i] - '0');
  }
  int year = this_year - ((this_year % 100) - yy);  // same century as this year
  if (year - this_year > 50) year -= 100;
  if (this_year - year > 50) year += 100;
  char text[16];
  std::snprintf(text, sizeof text, "%.6s%04d", std::string(door_date.substr(0, 6)).c_str(), year % 10000);
  long day = date_to_day(text);
  return day < 0 ? 0 : day;
}

void complete_check_record(CheckRecord& record, const CheckSettings& settings, std::string_view door_date,
                           int this_year, double total, bool company) {
  set_field(record.mer_id, settings.merchant_id);
  set_field(record.sub_id, "     ");
  if (company) set_field(record.type_acct, "B");
  if (!settings.type_switch.empty() && (settings.type_switch[0] == 'P' || settings.type_switch[0] == 'p'))
    set_field(record.type_acct, "E");
  long day = check_day_number(door_date, this_year);
  record.ck_date = static_cast<int32_t>(day);
  record.entry_date = static_cast<int32_t>(day);
  set_field(record.ck_memo, settings.check_memo);
  set_field(record.ck_verify, settings.verify_code);
  set_field(record.ck_guar, settings.guarantee_code);
  record.wa_card = 0;
  set_field(record.entered_by, settings.entered_by);
  set_field(record.sys1, "    ");
  set_field(record.sys2, "    ");
  record.wa_id = 0;
  record.ck_amnt = total;
}

CheckAppend append_check(const std::function<std::string()>& table_name, CheckRecord& record, long* record_number) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    std::string name = table_name();
    std::string path = dos_path(name + ".DBF");
    if (::access(path.c_str(), F_OK) != 0 &&
        table_create_if_missing(name.c_str(), kCheckFieldCount, check_field_definitions(), 0600) != 0)
      return CheckAppend::cannot_create;
    path = dos_path(name + ".DBF");

    // Held open until the end so the file's identity cannot be reused.
    int pin = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat pinned;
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
    if (::stat(path.c_str(), &now) != 0 || !same_file(now, pinned)) {
      // Sent and removed by the uploader while this waited: name it again.
      table_unlock(table);
      table_close(table);
      ::close(pin);
      continue;
    }
    CheckAppend result = CheckAppend::cannot_write;
    long count = table_count(table);
    if (count >= 0 && count < kMaxTransId) {
      // TRANS_ID is the record's number, known while the lock keeps other
      // appenders out; the record goes in whole, so a crash never leaves a
      // counted blank check for the uploader to send.
      record.trans_id = static_cast<double>(count + 1);
      long r = record_append(table, &record);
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

std::string todays_checks_table() {
  LocalTime today = local_time_now();
  return with_trailing_backslash(store_config.checks_location) +
         checks_table_base(today.month, today.day, check_settings.merchant_id, check_settings.archive_directory);
}

void record_check(Order& order, double total, int32_t invoice_number) {
  LocalTime today = local_time_now();
  complete_check_record(order.check, check_settings, door_session.door_date, today.year, total, order.company_check);
  std::string not_recorded = "check not recorded: invoice " + std::to_string(invoice_number) + ", ";
  if (!amount_fits(order.check.ck_amnt)) {
    tell_sysop("\r\nCheck not recorded: the order total does not fit the checks table.\r\n");
    note_store_fault(not_recorded + "the order total does not fit the checks table's amount field");
    return;
  }
  std::string table;
  long record = 0;
  auto table_name = [&table] { return table = todays_checks_table(); };
  CheckAppend appended = append_check(table_name, order.check, &record);
  std::string file = dos_path(table + ".DBF");
  switch (appended) {
    case CheckAppend::appended:
      log_check_recorded(invoice_number, order.check.ck_amnt, record, file);
      return;
    case CheckAppend::cannot_create:
      tell_sysop("Error in creating the CHECKS DATABASE file...Exiting...\n\n");
      leave_store_for(not_recorded + "the checks table " + file + " cannot be created");
    case CheckAppend::cannot_open:
      tell_sysop("\r\nCheck not recorded: the checks table cannot be opened or is damaged.\r\n");
      note_store_fault(not_recorded + "the checks table " + file + " cannot be opened or is damaged");
      return;
    case CheckAppend::wrong_layout:
      tell_sysop("\r\nCheck not recorded: the file at the checks table's name is not a checks table.\r\n");
      note_store_fault(not_recorded + file + " is not a checks table");
      return;
    case CheckAppend::cannot_write:
      tell_sysop("\r\nCheck not recorded: the checks table could not be written.\r\n");
      note_store_fault(not_recorded + "the checks table " + file + " could not be written");
      return;
  }
}
