/*
 * Installs the catalog from the current directory into a store. install_catalog checks for a
 * single argument and an existing store directory, and catalog_refusal opens the QMART table and
 * index here to collect any reason they may not go. The files are then copied into a staging
 * directory in the store and moved in as a set. Every outcome goes through finish_with, which logs
 * a one-line summary and shows the full text on the screen. Status 0 means installed and 255 means
 * anything else.
 */
#include "converter/catalog_install.h"

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "converter/catalog_record.h"
#include "converter/screen.h"
#include "platform/system_log.h"
#include "platform/temporary_files.h"
#include "platform/text_file.h"
#include "tables/catalog_check.h"
#include "tables/catalog_set.h"
#include "tables/tables.h"

namespace {

constexpr int kExitInstalled = 0;
constexpr int kExitFailed = 255;

int finish_with(int status, const std::string& text) {
  // The screen's text without its line breaks and "...Exiting...".
  std::string words = text.substr(0, text.find("\r\n"));
  if (size_t dots = words.find("...Exiting..."); dots != std::string::npos) words.resize(dots);
  if (status == kExitInstalled)
    system_log(LogLevel::notice, "catalog installed: " + words);
  else
    system_log(LogLevel::error, "catalog not installed: " + words);
  screen_text("\r\n" + text + "\r\n");
  screen_finish();
  return status;
}

// Splits QMART.CAT at LF, and a CR before the LF stays in the line: "A\r\nB" gives "A\r" and "B".
// A final LF adds no empty line, and a missing file gives no lines.
std::vector<std::string> category_lines() {
  std::vector<std::string> lines;
  std::optional<std::string> text = read_text_file("QMART.CAT");
  if (!text) return lines;
  for (size_t at = 0; at < text->size();) {
    size_t end = text->find('\n', at);
    if (end == std::string::npos) end = text->size();
    lines.push_back(text->substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// What keeps the catalog in the current directory from going into a store;
// empty when it may go.
std::string catalog_refusal() {
  int table = table_open("QMART");
  // The index is opened only when the table opened; whichever opened is closed at the end, index
  // first.
  int index = table >= 0 ? index_open("QMART") : -1;
  std::string refusal;
  if (table < 0 || !table_has_catalog_layout(table)) {
    refusal = "There is no Quillmart catalog (QMART.DBF) in this directory";
  } else if (index < 0 || index_key_length(index) != kCatalogKeyLength || index_key_type(index) != 'C') {
    refusal = "QMART.NDX in this directory is missing or is not the catalog's index";
  } else if (!read_text_file("QMART.CAT")) {
    refusal = "QMART.CAT is missing in this directory";
  } else {
    for (const std::string& finding : catalog_check_findings(check_catalog(table, index, category_lines())))
      refusal += (refusal.empty() ? "" : "; ") + finding;
  }
  if (index >= 0) index_close(index);
  if (table >= 0) table_close(table);
  return refusal;
}

bool is_directory(const char* path) {
  struct stat st;
  return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int install_catalog(int count, const char* const* arguments) {
  // Anything but exactly one non-empty argument gets the usage text.
  if (count != 1 || !arguments[0][0]) {
    return finish_with(kExitFailed, "Usage: 2QMART --install <Quillmart Directory>\r\n"
                                    "  run in the directory where 2QMART built the catalog; moves QMART.DBF,\r\n"
                                    "  QMART.DBT, QMART.NDX and QMART.CAT into the store together");
  }
  const std::string store = arguments[0];
  system_log_set_store(store);
  if (!is_directory(store.c_str()))
    return finish_with(kExitFailed, "The Quillmart directory " + store + " does not exist...Exiting...");
  std::string refusal = catalog_refusal();
  if (!refusal.empty())
    return finish_with(kExitFailed, refusal + ": run 2QMART here again before installing...Exiting...");

  remove_dead_temporaries(store);
  std::string error;
  std::string staging = make_catalog_staging(store, error);
  // An empty staging name means no staging directory was made, so there is nothing to discard.
  if (staging.empty() || !copy_catalog_into(".", staging, true, error)) {
    if (!staging.empty()) discard_catalog_staging(staging);
    return finish_with(kExitFailed, "The catalog was not installed: " + error + "...Exiting...");
  }
  if (!move_catalog_set_in(staging, store, error))
    return finish_with(kExitFailed, "The catalog was not installed: " + error + "...Exiting...");
  // Status 0 comes only from here, after the move succeeded.
  return finish_with(kExitInstalled, "The new catalog is in " + store +
                                         ": QMART.DBF, QMART.DBT, QMART.NDX and QMART.CAT were moved in together.");
}
