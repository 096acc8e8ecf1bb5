// wiredrop: packs the day's checks table into a ZIP archive, dials the check
// service's board, logs in by its prompt script and uploads the ZIP by ZMODEM.
//
//   wiredrop [--zmodem=MODE] <store directory> <call attempts> [debug]
//
// The modem's device follows the port number of CK.DAT (COM1 is the serial
// device at base 3F8, normally /dev/ttyS0); WIREDROP_DEVICE names another.
// MODE (or WIREDROP_ZMODEM) is how the upload uses the line: standard,
// stream or stream-8k.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/dos_path.h"
#include "platform/path_problem.h"
#include "platform/program_info.h"
#include "platform/system_log.h"
#include "platform/temporary_files.h"
#include "settings/settings_record.h"
#include "uploader/debug_windows.h"
#include "uploader/delivery_mark.h"
#include "uploader/help_text.h"
#include "uploader/script.h"
#include "uploader/serial_port.h"
#include "uploader/unsent_zip.h"
#include "uploader/upload.h"
#include "uploader/upload_options.h"
#include "uploader/upload_log.h"
#include "uploader/upload_table.h"
#include "uploader/zip_archive.h"

namespace {

void clear_screen() {
  if (!::isatty(1)) return;
  std::fputs("\x1b[0m\x1b[H\x1b[2J", stdout);
  std::fflush(stdout);
}

void print(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

// A wrong command line: what is wrong, then the usage.
[[noreturn]] void usage(const std::string& what) {
  log_refusal(what + " (see wiredrop --help)");
  print("\a\r\nWIREDROP Command Line Error!\r\n");
  print(("wiredrop: " + what + "\r\n").c_str());
  SioWaitTicks(18);
  print("\a\r\nUsage: WIREDROP <Path to Quillmart Dir> <Number of Call Attempts> ([debug])\r\n");
  print("   ex: WIREDROP c:\\pcb\\doors\\qmart 5\r\n\r\n");
  print("   [debug is optional]\r\n");
  print("   To run with debug mode on the 3rd parameter should be a 1\r\n");
  print("   ex: WIREDROP c:\\pcb\\doors\\qmart  5 1 \r\n");
  print("See wiredrop --help.\r\n");
  std::exit(1);
}

// Ends a run that cannot start: the message shown, the reason logged.
[[noreturn]] void refuse(const std::string& shown, const std::string& logged) {
  print(shown.c_str());
  log_refusal(logged);
  std::exit(1);
}

// The store's directory as this system names it, for messages.
std::string store_path(const UploadRun& run) {
  std::string dir = dos_path(run.store_directory);
  return dir.empty() ? "." : dir;
}

// No checks table in the QVD directory: the run ends, successfully.
[[noreturn]] void nothing_to_send(const UploadRun& run) {
  print("\r\nNo Database found in QVD directory!!!\r\n");
  print("Terminating WIREDROP....\r\n");
  std::string dir = dos_path(run.qvd_directory);
  system_log(LogLevel::info, "nothing to send: no checks table in " + (dir.empty() ? std::string(".") : dir));
  std::exit(0);
}

// One uploader per store at a time: a second one would send the same checks.
bool claim_store(const std::string& qvd_directory) {
  std::string dir = dos_path(qvd_directory);
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;  // no directory, so no table either
  return ::flock(fd, LOCK_EX | LOCK_NB) == 0;  // held until the program ends
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

enum class SentBefore { not_sent, filed, cannot_file };

// A table that went up in a run which stopped before filing it: its ZIP is
// marked as delivered, or already archived.  Sending it again would give the
// service the same checks twice, so it is filed now as that run would have:
// checks added since then go on to the next batch's table.
SentBefore file_if_sent_before(UploadRun& run) {
  std::string sent;
  bool archived = dos_exists(run.archive_path) && zip_read_entry(run.archive_path, archive_entry_name(run), sent);
  bool marked = !archived && delivery_marked(run.zip_path);
  if (!archived && !marked) return SentBefore::not_sent;
  std::string carried, error;
  if ((marked && !zip_read_entry(run.zip_path, archive_entry_name(run), sent)) ||
      !file_sent_batch(run, sent, carried, error)) {
    if (error.empty()) error = "its ZIP file " + run.zip_path + " cannot be read";
    std::printf("%s was uploaded before but cannot be filed: %s\n", run.database_name.c_str(), error.c_str());
    std::printf("It is not sent again; please contact the QVD Support Office for guidance.\n");
    std::fflush(stdout);
    system_log(LogLevel::error, run.database_name + " was uploaded before but cannot be filed: " + error +
                                    "; it is not sent again");
    return SentBefore::cannot_file;
  }
  if (archived)
    std::printf("%s was uploaded and archived before; removed it.\n", run.database_name.c_str());
  else
    std::printf("%s was uploaded before; filed it without sending it again.\n", run.database_name.c_str());
  if (!carried.empty()) std::printf("Later checks were moved to %s\n", carried.c_str());
  system_log(LogLevel::notice, run.database_name + " was uploaded before; filed it without sending it again" +
                                   (carried.empty() ? std::string() : ", later checks moved to " + carried));
  std::fflush(stdout);
  return SentBefore::filed;
}

// Packs the table, as it is under its lock, into the ZIP.
void pack_table(UploadRun& run) {
  std::string error;
  if (!copy_table_locked(run.database_path, run.packed_table, error))
    refuse("Could not read the checks database " + run.database_path + ": " + error + "\n",
           "the checks table " + run.database_path + " cannot be read: " + error);
  struct stat st;
  time_t modified = ::stat(run.database_path.c_str(), &st) == 0 ? st.st_mtime : ::time(nullptr);
  remove_zip_at_exit_unless_sent(run.zip_path);
  if (!zip_store_entry(run.zip_path, upper(run.database_name), run.packed_table, modified, error))
    refuse("Could not write the ZIP file " + run.zip_path + ": " + error + "\n",
           "the ZIP file " + run.zip_path + " cannot be written: " + error);
}

void open_debug_windows() {
  const int rectangles[kWindowCount][4] = {{12, 0, 23, 79}, {0, 0, 10, 79}, {11, 0, 11, 79}};
  const uint8_t attributes[kWindowCount] = {kAttributeNormal, kAttributeNormal, kAttributeReverse};
  for (int w = 0; w < kWindowCount; ++w) {
    const int* r = rectangles[w];
    int rc = window_open(w, r[0], r[1], r[2], r[3]);
    if (rc == 0) rc = window_set_attribute(w, attributes[w]);
    if (rc == 0) rc = window_clear(w);
    if (rc != 0) {
      std::printf("\nWin error %d\n\n", rc);
      std::fflush(stdout);
      log_refusal("the debug windows cannot be drawn (window error " + std::to_string(rc) + ")");
      std::exit(1);
    }
  }
  window_write(WINDOW_STATUS, "[Debug Mode On]");
}

}  // namespace

int main(int argc, char** argv) {
  answer_help_or_version(argc, argv, "wiredrop", uploader_help_text());
  system_log_start("wiredrop");
  UploadRun& run = upload;
  char cwd[4096];
  run.start_directory = ::getcwd(cwd, sizeof cwd) ? cwd : ".";
  sio_catch_break_signals();
  sio_keyboard_open(0);
  clear_screen();

  std::string option_error;
  if (!take_zmodem_option(argc, argv, std::getenv(kZmodemModeVariable), run.zmodem_mode, option_error)) {
    refuse(option_error + "\n", option_error);
  }
  if (argc < 3) usage(argc < 2 ? "the store's directory and the number of call attempts are missing"
                                : "the number of call attempts is missing");
  run.attempts = call_attempts(argv[2]);
  if (run.attempts < 1)
    usage("the number of call attempts must be a whole number from 1 to 999999999, not \"" + std::string(argv[2]) +
          "\"");
  run.debug = argc > 3 && decimal_value(argv[3]) != 0;
  run.store_directory = argv[1];
  if (run.store_directory.empty() || (run.store_directory.back() != '\\' && run.store_directory.back() != '/'))
    run.store_directory += "\\";
  system_log_set_store(store_path(run));

  if (!read_store_config(run.store_directory, run.qvd_directory)) {
    std::string cnf = dos_path(run.store_directory + "QMART.CNF");
    refuse("Error: Could not find QMART.CNF file\n\a" + cnf + ": " + path_problem(cnf) + "\n",
           "QMART.CNF cannot be opened: " + cnf + ": " + path_problem(cnf));
  }
  if (!claim_store(run.qvd_directory))
    refuse("WIREDROP is already running for this store!\n", "another wiredrop is sending this store's checks");
  // Half-written files of runs and store nodes that were stopped.
  remove_dead_temporaries(dos_path(run.qvd_directory));
  run.database_name = find_checks_table(run.qvd_directory);
  if (run.database_name.empty()) nothing_to_send(run);

  run.settings_found = read_uploader_settings(run.store_directory, run.settings);
  if (!run.settings_found) {
    std::string ck = dos_path(run.store_directory + "CK.DAT");
    system_log(LogLevel::error, "CK.DAT cannot be opened: " + ck + ": " + path_problem(ck));
    print("Can not open CK.DAT!");
    SioWaitTicks(91);  // five seconds
  }
  derive_names(run);
  if (run.settings.archive_directory != "\\") remove_dead_temporaries(dos_path(run.settings.archive_directory));
  finish_filed_batches(run);
  for (int filed = 0;;) {
    SentBefore sent = file_if_sent_before(run);
    if (sent == SentBefore::not_sent) break;
    if (sent == SentBefore::cannot_file) return 1;
    run.database_name = find_checks_table(run.qvd_directory);
    if (run.database_name.empty() || ++filed > 100) nothing_to_send(run);
    derive_names(run);
  }
  pack_table(run);

  clear_screen();
  script_set_debug(run.debug);
  if (run.debug) open_debug_windows();

  run.port = decimal_value(run.settings.port_number) - 1;
  run.speed_code = speed_code_of(run.settings.line_speed);
  if (run.speed_code < 0) {
    std::printf("Cannot recognize baud rate = %s\n", run.settings.line_speed.c_str());
    std::fflush(stdout);
    log_refusal("CK.DAT's line speed \"" + run.settings.line_speed +
                "\" is none of 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600 and 115200");
    return 1;
  }
  run.slow_link = run.speed_code <= 6;

  prepare_port(run);
  log_sending(run);
  initialise_modem(run);
  if (!dial(run)) {
    log_upload_failed(run, "no connection after " + std::to_string(run.attempts) + " dialling attempt" +
                               (run.attempts == 1 ? "" : "s"));
    end_program(run, 1);
  }

  carrier_check(run);
  if (!login(run)) finish_call(run, false, "the login did not reach the conference prompt");
  if (!join_conference(run)) finish_call(run, false, "the upload conference could not be joined");
  if (!upload_file(run)) finish_call(run, false, "the board did not take the ZIP");
  finish_call(run, true);
}
