// The check service's settings for this call (CK.DAT) and the checks table:
// one dBASE table per merchant, day and upload batch, to which every
// confirmed check order is appended for the uploader to send.
//
// The table is named <month code><day code><batch><merchant>.DBF in
// `checks_location`: months 1-9 then A-C, days 1-9 then A (10th) to V
// (31st), and the lowest batch number whose ZIP the uploader has not yet
// archived.  Several nodes append to one table; each append holds the
// table's lock from the new record's number until its TRANS_ID is written,
// and makes sure the file it locked is still the table at that name (the
// uploader removes a table once it has sent it).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ordering/order/order.h"
#include "ordering/records/check_fields.h"
#include "settings/check_settings.h"

// CK.DAT as read at start-up, the session's settings of the check service.
// Owner: the program's start-up (read_check_settings()); everything else
// only reads them.
extern CheckSettings check_settings;

// Reads CK.DAT from the store's directory.  When it cannot be opened, says
// so on the local console, waits five seconds and ends the call.
void read_check_settings();

// True when the check service asks for the bank's details: an exact "Y".
bool bank_details_asked();

// One character for the month (1-12) and the day of the month (1-31).
char month_code(int month);
char day_code(int day);

// The table's name without directory or extension ("A5012345") for a date,
// the batch being the lowest n from 0 whose ZIP is not in `archive_directory`.
std::string checks_table_base(int month, int day, std::string_view merchant_id,
                              std::string_view archive_directory);

// The day number of a door date "MM/DD/YY", its century taken so that the
// year lies nearest `this_year` (a call in 2026 dates its checks 2026, not
// 1926).  0 for a text that is not a date.
long check_day_number(std::string_view door_date, int this_year);

enum class CheckAppend {
  appended,
  cannot_create,     // the table did not exist and could not be made
  cannot_open,       // there, but not a table (damaged) or not readable
  wrong_layout,      // a table, but not one of checks
  cannot_write,      // lock, append or write failed; or the table is full
};

// Appends `record` to the table `dos_name` (a DOS name without extension),
// creating it (mode 0600: it holds bank accounts) when missing.  TRANS_ID
// becomes the new record's number.  `table_name` gives the DOS name (without
// extension) and is asked again when the table was removed under this append
// (the uploader had sent it: the check goes to the next batch's table).
CheckAppend append_check(const std::function<std::string()>& table_name, CheckRecord& record,
                         long* record_number = nullptr);

// The table name for today as the store uses it: `checks_location` with a
// backslash, then the base name.
std::string todays_checks_table();

// Completes the order's check record (merchant, dates, `total` as the
// amount, service codes, account type for company checks and the type
// switch) and appends it to today's table; the order keeps the record as it
// was recorded.  The check is logged with the order's invoice number.  A
// table that cannot be created ends the call with the store's message; other
// failures are told to the sysop's local screen and logged as store faults,
// and the order stays placed.
void record_check(Order& order, double total, int32_t invoice_number = 0);

// The part of record_check() that fills the fields taken from the settings,
// the date and the total.
void complete_check_record(CheckRecord& record, const CheckSettings& settings, std::string_view door_date,
                           int this_year, double total, bool company);
