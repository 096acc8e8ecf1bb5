// The check service's settings for this call (CK.DAT) and the checks table:
// one dBASE table per merchant, day and upload batch, to which every
// confirmed check order is appended for the uploader to send (its name and
// the appending itself: checks_table_file.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ordering/order/order.h"
#include "ordering/records/check_fields.h"
#include "ordering/records/checks_table_file.h"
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

// The day number of a door date "MM/DD/YY", its century taken so that the
// year lies nearest `this_year` (a call in 2026 dates its checks 2026, not
// 1926).  0 for a text that is not a date.
long check_day_number(std::string_view door_date, int this_year);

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

// The store's answer to a checks table that cannot be created: the message
// on the local console, and the call ends.
[[noreturn]] void end_call_without_checks_table(int32_t invoice_number);

// True when a total prints within CK_AMNT's seven characters.
bool check_amount_fits(double total);

// The part of record_check() that fills the fields taken from the settings,
// the date and the total.
void complete_check_record(CheckRecord& record, const CheckSettings& settings, std::string_view door_date,
                           int this_year, double total, bool company);
