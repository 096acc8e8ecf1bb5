/*
 * Reads the check service's settings at start-up and turns a confirmed check order into a row of
 * today's checks table. record_check fills the order's CheckRecord from the settings, the door
 * date and the total, and refuses a total too wide for CK_AMNT. It then leaves the appending to
 * append_check, giving it a callback that names today's table and remembers the last name it gave.
 * check_settings is written by read_check_settings and only read after that.
 */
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

// Flushes right after writing, so the text is on the local screen before the call may end.
void tell_sysop(const std::string& text) {
  local_write(text, false);
  local_console_flush();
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

long check_day_number(std::string_view door_date, int this_year) {
  if (door_date.size() != 8) return 0;
  int yy = 0;
  for (size_t i = 6; i < 8; ++i) {
    if (door_date[i] < '0' || door_date[i] > '9') return 0;
    yy = yy * 10 + (door_date[i] - '0');
  }
  // Puts the two-digit year in this year's century, then moves it one century when it is more than
  // 50 years off. With this_year 2026 and "99", 2026 - (26 - 99) = 2099 is 73 years ahead, so the
  // year becomes 1999.
  int year = this_year - ((this_year % 100) - yy);  // same century as this year
  if (year - this_year > 50) year -= 100;
  if (this_year - year > 50) year += 100;
  char text[16];
  // Rebuilds the text as "MM/DD/" plus a four-digit year, e.g. "03/15/1999", for date_to_day; a
  // negative answer from it becomes 0.
  std::snprintf(text, sizeof text, "%.6s%04d", std::string(door_date.substr(0, 6)).c_str(), year % 10000);
  long day = date_to_day(text);
  return day < 0 ? 0 : day;
}

void complete_check_record(CheckRecord& record, const CheckSettings& settings, std::string_view door_date,
                           int this_year, double total, bool company) {
  set_field(record.mer_id, settings.merchant_id);
  set_field(record.sub_id, "     ");
  // Only a company check sets the account type here; a personal check keeps what check entry put
  // in TYPE_ACCT. A type switch starting with P or p overrides both with "E".
  if (company) set_field(record.type_acct, "B");
  if (!settings.type_switch.empty() && (settings.type_switch[0] == 'P' || settings.type_switch[0] == 'p'))
    set_field(record.type_acct, "E");
  // Both dates come from the door's date, not the system clock; today's year only settles the
  // century.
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

std::string todays_checks_table() {
  LocalTime today = local_time_now();
  return with_trailing_backslash(store_config.checks_location) +
         checks_table_base(today.month, today.day, check_settings.merchant_id, check_settings.archive_directory);
}

void end_call_without_checks_table(int32_t invoice_number) {
  tell_sysop("Error in creating the CHECKS DATABASE file...Exiting...\n\n");
  std::string where = dos_path(store_config.checks_location);
  leave_store_for("check not recorded: invoice " + std::to_string(invoice_number) +
                  ", the checks table cannot be created in " + (where.empty() ? std::string(".") : where) +
                  "; the order stays in the order journal");
}

bool check_amount_fits(double amount) {
  if (!std::isfinite(amount)) return false;
  char text[64];
  // snprintf returns the length the text needs, so a total is judged by printed width: 9999.99
  // takes seven characters and fits, while 10000.00 takes eight and does not.
  return std::snprintf(text, sizeof text, "%.2f", amount) <= 7;
}

void record_check(Order& order, double total, int32_t invoice_number) {
  LocalTime today = local_time_now();
  complete_check_record(order.check, check_settings, door_session.door_date, today.year, total, order.company_check);
  std::string not_recorded = "check not recorded: invoice " + std::to_string(invoice_number) + ", ";
  // The width is checked on the amount as stored. A refused total records nothing and the order
  // stays placed.
  if (!check_amount_fits(order.check.ck_amnt)) {
    tell_sysop("\r\nCheck not recorded: the order total does not fit the checks table.\r\n");
    note_store_fault(not_recorded + "the order total does not fit the checks table's amount field");
    return;
  }
  std::string table;
  long record = 0;
  // Each call stores the name it returns in table, so when the append has to name the table again,
  // the messages below cite the last table tried.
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
