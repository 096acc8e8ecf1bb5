// The ZIP archive the checks table travels in, written with libzip.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

// Puts `bytes` into the archive at `zip_path` as the entry `entry_name`,
// replacing an entry of that name; other entries stay.  A file there that is
// not a ZIP archive is replaced by a new one.  The archive is written beside
// (a temporary name, platform/temporary_files.h), flushed to disk and renamed
// into place, so a failure or a crash leaves the old one as it was.  On
// failure `error` says why.
bool zip_store_entry(const std::string& zip_path, const std::string& entry_name, std::string_view bytes,
                     time_t modified, std::string& error);

// The bytes of one entry of an archive; false when it cannot be read.
bool zip_read_entry(const std::string& zip_path, const std::string& entry_name, std::string& bytes);
