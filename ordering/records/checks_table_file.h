// The checks table as a file: its name by day and upload batch, appending a
// check to it whole, and finding a check that was appended before.
//
// The table is named <month code><day code><batch><merchant>.DBF in
// `checks_location`: months 1-9 then A-C, days 1-9 then A (10th) to V
// (31st), and the lowest batch number whose ZIP the uploader has not yet
// archived.  Several nodes append to one table; each append holds the
// table's lock from the new record's number until its TRANS_ID is written,
// and makes sure the file it locked is still the table at that name (the
// uploader removes a table once it has sent it).  Uses only the table
// library, so the operator tool can finish an order's check too.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "ordering/order/check_record.h"
#include "ordering/records/check_fields.h"

// One character for the month (1-12) and the day of the month (1-31).
char month_code(int month);
char day_code(int day);

// The table's name without directory or extension ("A5012345") for a date,
// the batch being the lowest n from 0 whose ZIP is not in `archive_directory`.
std::string checks_table_base(int month, int day, std::string_view merchant_id,
                              std::string_view archive_directory);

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

enum class CheckFound { found, not_found, no_table, cannot_read };

// Looks in the table `dos_name` (without extension) for a check equal to
// `record` in every field but TRANS_ID (texts compared without trailing
// blanks, amounts to cents), holding the table's lock while it reads.
CheckFound find_check(const std::string& dos_name, const CheckRecord& record);
