// The end of a call: carrier and key checks, and finish_call, which files the
// ZIP and removes the table after success, or removes only the ZIP after
// failure, keeping every check in an archived ZIP or in a table.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/system_log.h"
#include "settings/settings_record.h"
#include "uploader/delivery_mark.h"
#include "uploader/script.h"
#include "uploader/serial_port.h"
#include "uploader/upload.h"
#include "uploader/upload_log.h"
#include "uploader/upload_table.h"

namespace {

constexpr int kEscape = 27;

void remove_or_report(const std::string& path, const char* format) {
  if (::unlink(path.c_str()) != 0) {
    std::printf(format, path.c_str());
    std::fflush(stdout);
  }
}

// Archives the uploaded ZIP and removes the table.  False when the table had
// to be kept: the batch is marked as sent, so the next run files it without
// sending it again.
bool file_uploaded_table(UploadRun& run) {
  std::string carried_to, error;
  if (!file_sent_batch(run, run.packed_table, carried_to, error)) {
    system_log(LogLevel::error, "uploaded " + run.database_name + " but could not file it: " + error +
                                    "; it is marked as sent, and the next run files it without sending it again");
    show_message("  - " + error + "\n");
    show_message("  - Database file kept: it was uploaded and is marked as sent.\n");
    show_message("  - The next run files it without sending it again. \n");
    return false;
  }
  if (!carried_to.empty())
    show_message("  - Checks recorded during the upload were moved to " + carried_to + "\n");
  return true;
}

}  // namespace

void end_program(UploadRun& run, int status) {
  if (run.port_open) SioClosePort(run.port);
  run.port_open = false;
  std::fflush(stdout);
  std::exit(status);
}

void carrier_check(UploadRun& run) {
  if (!SioCarrierPresent(run.port)) finish_call(run, false, "the line lost carrier");
}

void key_check(UploadRun& run) {
  if (!SioKeyAvailable()) return;
  int key = SioKeyFetch();
  if (key == kEscape) finish_call(run, false, "Escape was pressed");
  line_put(run.port, key);
  sio_flush(run.port);
}

void finish_call(UploadRun& run, bool success, const std::string& why) {
  bool filed = false;
  // A batch the receiver confirmed is filed, whatever ended the call after it.
  if (!success && delivery_marked(run.zip_path)) success = true;
  if (success) {
    show_message("  - Upload of Database Successful\n");
    filed = file_uploaded_table(run);
    if (filed) show_message("  - Moved Database file to Archive\n");
    if (filed) log_uploaded(run);
  } else {
    log_upload_failed(run, why.empty() ? "the call failed" : why);
    show_message("  - Database file exists!\n");
    show_message("  - Please contact the QVD Support Office for guidance. \n");
    show_message("  - Upload of Database UNSUCCESSFUL!!!\n");
    remove_or_report(run.zip_path, "Could not remove file: %s\n");
    show_message("  - Removed ZIP file, Database file not moved.\n");
  }
  show_message("Completed - Logging Off\n");
  show_message("Thanks for using WireDrop!!!");
  SioTxDiscard(run.port);
  SioRxDiscard(run.port);
  SioClosePort(run.port);
  run.port_open = false;
  if (::isatty(1)) std::fputs("\x1b[?25h", stdout);  // the normal cursor again
  if (run.debug) std::fputs("\n", stdout);
  end_program(run, filed ? 0 : 1);
}
