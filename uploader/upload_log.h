// The uploader's lines in the system log (platform/system_log.h): a refusal
// to start, the batch a run sends, and how the run ends.  A batch is named by
// its table and counted in checks; no check's data is written.
#pragma once

#include <string>

#include "uploader/upload.h"

// "refused to start: <what>" (an error the sysop must mend).
void log_refusal(const std::string& what);

// "sending A5012345.DBF (3 checks) from <dir> through <device>".
void log_sending(const UploadRun& run);

// "upload of A5012345.DBF failed: <why>; its checks stay in the table for
// the next run".
void log_upload_failed(const UploadRun& run, const std::string& why);

// "uploaded A5012345.DBF (3 checks) and archived it as <path>".
void log_uploaded(const UploadRun& run);

// The number of checks in the batch as it was packed.
long packed_checks(const UploadRun& run);
