// Filing a batch that went up: its ZIP archived, its table removed (checks
// recorded since it was packed carried to the next batch's table), then its
// ZIP and its delivery mark removed.  The same steps serve the end of a call
// and a later run that finds a batch sent but not filed: each step may be
// done again, so a run stopped anywhere among them is finished by the next.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <strings.h>

#include <cstring>
#include <vector>

#include "platform/dos_path.h"
#include "settings/settings_record.h"
#include "uploader/delivery_mark.h"
#include "uploader/upload.h"
#include "uploader/upload_table.h"
#include "uploader/zip_archive.h"

namespace {

// The archive already holds exactly this batch (a filing that stopped after
// the copy): it stays as it is.
bool archived_already(const UploadRun& run, std::string_view sent_table) {
  std::string archived;
  return dos_exists(run.archive_path) && zip_read_entry(run.archive_path, archive_entry_name(run), archived) &&
         archived == sent_table;
}

}  // namespace

std::string archive_entry_name(const UploadRun& run) {
  std::string name = run.database_name;
  for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return name;
}

bool file_sent_batch(UploadRun& run, std::string_view sent_table, std::string& carried_to, std::string& error) {
  auto archive = [&](std::string& why) {
    if (archived_already(run, sent_table)) return true;
    if (::access(run.zip_path.c_str(), F_OK) != 0) {
      why = "the ZIP file " + run.zip_path + " that went up is gone and not archived";
      return false;
    }
    if (archive_copy(run.zip_path, run.archive_path, why)) return true;
    why = "Could not copy the ZIP file to the archive directory: " + why;
    return false;
  };
  RetireResult retired = RetireResult::removed;
  if (::access(run.database_path.c_str(), F_OK) == 0) {
    retired = retire_table(run.database_path, sent_table, run.settings.archive_directory,
                           settings_trim(run.settings.merchant_id), carried_to, error, archive);
    if (retired == RetireResult::kept) return false;
  } else if (!archive(error)) {
    return false;
  }
  if (::unlink(run.zip_path.c_str()) != 0 && errno != ENOENT) {
    std::printf("\rCould not remove file: %s\n", run.zip_path.c_str());
    std::fflush(stdout);
  }
  remove_delivery_mark(run.zip_path);
  return true;
}

void finish_filed_batches(const UploadRun& run) {
  std::string qvd = dos_path(run.qvd_directory);
  if (qvd.empty()) qvd = ".";
  DIR* dir = ::opendir(qvd.c_str());
  if (!dir) return;
  std::vector<std::string> marks;
  while (const dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name.size() > 4 && ::strcasecmp(name.c_str() + name.size() - 4, ".SNT") == 0) marks.push_back(name);
  }
  ::closedir(dir);
  for (const std::string& mark : marks) {
    std::string base = mark.substr(0, mark.size() - 4);
    if (dos_exists(dos_path_in(qvd, base + ".DBF"))) continue;  // filed by the run's own steps
    std::string zip = dos_path_in(qvd, base + ".ZIP");
    std::string archived = dos_path_in(run.settings.archive_directory, base + ".ZIP");
    std::string error;
    if (dos_exists(zip) && !dos_exists(archived) && !archive_copy(zip, archived, error)) continue;
    if (!dos_exists(archived)) continue;  // nothing proves it filed: it stays for the sysop
    ::unlink(zip.c_str());
    remove_delivery_mark(zip);
  }
}
