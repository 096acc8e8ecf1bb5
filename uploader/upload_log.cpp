/*
 * Writes the uploader's system-log lines: a refused start and a failed upload at error level, the
 * batch being sent at info level, and a finished upload at notice level. batch() names the table
 * and counts the records in the packed image.
 */
#include "uploader/upload_log.h"

#include "platform/system_log.h"
#include "uploader/serial_port.h"
#include "uploader/upload_table.h"

namespace {

std::string batch(const UploadRun& run) {
  long checks = packed_checks(run);
  // One record gives "(1 check)" and any other count the plural; an image table_image_records
  // cannot read prints "(-1 checks)".
  return run.database_name + " (" + std::to_string(checks) + (checks == 1 ? " check)" : " checks)");
}

}  // namespace

long packed_checks(const UploadRun& run) { return table_image_records(run.packed_table); }

void log_refusal(const std::string& what) { system_log(LogLevel::error, "refused to start: " + what); }

void log_sending(const UploadRun& run) {
  system_log(LogLevel::info,
             "sending " + batch(run) + " from " + run.database_path + " through " + sio_device_path(run.port));
}

void log_upload_failed(const UploadRun& run, const std::string& why) {
  system_log(LogLevel::error,
             "upload of " + run.database_name + " failed: " + why + "; its checks stay in the table for the next run");
}

void log_uploaded(const UploadRun& run) {
  system_log(LogLevel::notice, "uploaded " + batch(run) + " and archived it as " + run.archive_path);
}
