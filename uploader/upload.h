// The uploader's run: what it read at start, the names it derived, and the
// steps of a call.  One run per process, as the program's own record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "settings/check_settings.h"
#include "uploader/zmodem_mode.h"

struct UploadRun {
  bool debug = false;
  int attempts = 0;
  std::string start_directory;

  std::string store_directory;  // with a trailing backslash
  std::string qvd_directory;    // checks_location, with a trailing backslash
  CheckSettings settings;       // as the uploader trims them
  bool settings_found = false;

  std::string database_name;  // the table's file name as found, e.g. A5012345.DBF
  std::string database_path;  // on this system
  std::string base_name;      // A5012345
  std::string zip_name;       // A5012345.ZIP
  std::string zip_path;       // on this system
  std::string archive_path;   // on this system
  std::string login_line;

  int port = 0;  // 0 is COM1
  int speed_code = -1;
  bool slow_link = false;
  ZmodemMode zmodem_mode = ZmodemMode::standard;  // --zmodem or WIREDROP_ZMODEM
  bool port_open = false;

  // What went into the ZIP: the table as it was under its lock.
  std::string packed_table;
};

extern UploadRun upload;

// --- Start: settings and names (upload_start.cpp) ---
// Reads QMART.CNF's checks_location, taken as in_store_directory() does.
// False when the file cannot be opened.
bool read_store_config(const std::string& store_directory, std::string& qvd_directory);
// Reads CK.DAT's first 279 bytes with the uploader's trims; the archive
// directory is taken as in_store_directory() does.  False when missing.
bool read_uploader_settings(const std::string& store_directory, CheckSettings& settings);
// A directory of the settings as the store itself takes it: a relative one
// from the store's directory (wherever this program was started: cron and
// systemd start it elsewhere), an absolute one (from the root, with or
// without a drive letter) or an empty one as it stands.
std::string in_store_directory(const std::string& store_directory, const std::string& directory);
// The number of call attempts of the command line: a whole number of 1 or
// more (blanks around it allowed), else 0.
int call_attempts(const std::string& text);
// The first *.dbf (by name) among the normal files of a directory; empty if none.
std::string find_checks_table(const std::string& qvd_directory);
// Fills the derived names from database_name and the settings.
void derive_names(UploadRun& run);
// A decimal number as DOS atoi() read it (leading blanks, a sign, digits;
// 0 when there are none), held to the range of int.
int decimal_value(const std::string& text);
// The speed code of a line speed text, or -1.
int speed_code_of(const std::string& text);

// --- The call (upload_call.cpp, upload_dial.cpp) ---
// Prepares the port; on a failing step shows its text and ends the program.
void prepare_port(UploadRun& run);
void initialise_modem(UploadRun& run);
// True once CONNECT came; ends the program after the last attempt.
bool dial(UploadRun& run);
bool login(UploadRun& run);
bool join_conference(UploadRun& run);
bool upload_file(UploadRun& run);

// --- Filing a batch that went up (upload_filing.cpp) ---
// The table's name inside the ZIP (the database name in upper case).
std::string archive_entry_name(const UploadRun& run);
// Archives the ZIP (unless the archive holds this batch already), removes the
// table under its lock (checks recorded since `sent_table` was packed are
// carried to the next batch's table, `carried_to`), then removes the ZIP and
// the delivery mark.  Safe to repeat after a crash at any step.  False with
// `error` when the batch could not be filed; its table then stays.
bool file_sent_batch(UploadRun& run, std::string_view sent_table, std::string& carried_to, std::string& error);
// Batches whose table is filed already but whose ZIP or delivery mark is
// still in the QVD directory (a run that stopped at the very end of filing):
// the ZIP is archived if it is not yet, then it and the mark go.
void finish_filed_batches(const UploadRun& run);

// Reads a waiting key: Escape ends the call (failure); others go to the modem.
void key_check(UploadRun& run);
void carrier_check(UploadRun& run);
// Files the batch after success (or after a failure that came once the
// receiver confirmed the ZIP), removes the ZIP after a failure, hangs up and
// exits; `why` says what failed, for the log.
[[noreturn]] void finish_call(UploadRun& run, bool success, const std::string& why = {});

// Ends the program before a call: closes the port and exits.
[[noreturn]] void end_program(UploadRun& run, int status);
