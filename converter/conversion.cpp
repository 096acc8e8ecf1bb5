#include "converter/conversion.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "converter/arguments.h"
#include "converter/catalog_files.h"
#include "converter/catalog_install.h"
#include "converter/catalog_record.h"
#include "converter/category_list.h"
#include "converter/mapping.h"
#include "converter/messages.h"
#include "converter/screen.h"
#include "converter/source_table.h"
#include "converter/stop_signals.h"
#include "converter/text_rules.h"
#include "platform/dos_path.h"
#include "platform/system_log.h"
#include "platform/temporary_files.h"
#include "tables/catalog_set.h"
#include "tables/tables.h"

namespace {

constexpr int kExitFinished = 0;
constexpr int kExitFailed = 255;

// The staging directory of this run's new catalog, removed when the run fails.
std::string staging;

int finish(int status) {
  if (status != kExitFinished && !staging.empty()) discard_catalog_staging(staging);
  screen_finish();
  return status;
}

std::string working_directory() {
  char cwd[4096];
  return ::getcwd(cwd, sizeof cwd) ? cwd : ".";
}

// The run's end in the system log: the catalog built, or why not.
void log_not_built(const std::string& why) {
  system_log(LogLevel::error, "catalog not built in " + working_directory() + ": " + why);
}

int fail(const std::string& text) {
  log_not_built(text);
  show_failure(text);
  return finish(kExitFailed);
}

// A stop signal while the new catalog is being built: what was built goes,
// the catalog in use stays as it was.
[[noreturn]] void stop_building() {
  if (!staging.empty()) discard_catalog_staging(staging);
  log_not_built("stopped by a signal; the catalog in use stays as it was");
  end_by_stop_signal();
}

// Reads the whole line the sysop types and tells whether it began with Y.
// End of input counts as the default answer, N.
bool sysop_says_yes() {
  screen_flush();
  int first = -1;
  while (wait_for_input(STDIN_FILENO)) {
    char c;
    ssize_t got = ::read(STDIN_FILENO, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (first < 0) first = static_cast<unsigned char>(c);
    if (c == '\n') break;
  }
  screen_answer(first);
  return first == 'Y' || first == 'y';
}

// Every record is read and mapped once before the catalog is touched, so a
// damaged price list or a value the catalog cannot hold stops the run while
// the old catalog is still whole.
bool check_source(SourceTable& source, const MappingRules& rules, const char* file_name,
                  std::string& problem) {
  CatalogRecord record;
  std::string memo;
  for (long number = 1; number <= source.count(); ++number) {
    if (stop_requested()) end_by_stop_signal();
    if (!source.read(number)) {
      problem = "Database " + std::string(file_name) + " is damaged: record " +
                std::to_string(number) + " cannot be read";
      return false;
    }
    map_record(rules, source, record, memo);
    if (const char* field = catalog_number_misfit(record)) {
      problem = "Database " + std::string(file_name) + ", record " + std::to_string(number) +
                ": the value for " + field + " does not fit the catalog";
      return false;
    }
  }
  return true;
}

std::string too_many(const char* what, long count) {
  return std::string(what) + " would hold " + std::to_string(count) +
         " records; the store handles at most " + std::to_string(kCatalogMaxRecords);
}

// The conversion proper: every source record becomes one catalog record with
// its key and, for Ingram Micro and Infotel, its memo.  `added` receives each
// new record's category as stored, for the category list.
bool convert_records(SourceTable& source, const MappingRules& rules, bool memos,
                     CatalogFiles& files, std::vector<StoredCategory>& added,
                     std::string& problem) {
  screen_at(1, 7, "Total Records: ");
  screen_number_at(16, 7, source.count());
  screen_at(27, 7, "Writing Record:");
  if (memos) screen_at(53, 7, "Memo's Written:");
  long memo_count = 0;
  CatalogRecord record;
  std::string memo;
  char key[kCatalogKeyLength + 1];
  for (long number = 1; number <= source.count(); ++number) {
    if (stop_requested()) {
      close_catalog(files);
      stop_building();
    }
    if (!source.read(number)) {
      problem = "The price list could not be read at record " + std::to_string(number);
      return false;
    }
    map_record(rules, source, record, memo);
    long stored = record_append(files.table);
    if (stored < 0) {
      problem = "Error in writing record " + std::to_string(number) + " to QMART.DBF";
      return false;
    }
    screen_number_at(43, 7, stored);
    // The key is the CATEGORY text blank-padded to the key length, as stored.
    std::string_view category = field_text(record.category, kCatalogKeyLength);
    std::memset(key, ' ', kCatalogKeyLength);
    if (!category.empty()) std::memcpy(key, category.data(), category.size());
    key[kCatalogKeyLength] = '\0';
    added.emplace_back();
    std::memcpy(added.back().data(), key, kCatalogKeyLength);
    if (index_add_key(files.index, key, stored) != 0) {
      problem = "Error in writing record " + std::to_string(stored) + "'s key to QMART.NDX";
      return false;
    }
    if (!memo.empty()) {
      screen_number_at(69, 7, memo_count, "\n");
      ++memo_count;
      if (memo_write(files.table, &record.dbtext, memo.c_str()) != 0) {
        problem = "Error in writing record " + std::to_string(stored) + "'s memo to QMART.DBT";
        return false;
      }
    }
    if (record_write(files.table, stored, &record) != 0) {
      problem = "Error in writing record " + std::to_string(stored) + " to QMART.DBF";
      return false;
    }
  }
  return true;
}

}  // namespace

int run_converter(int count, const char* const* arguments) {
  system_log_start("2qmart");
  install_stop_signals();
  screen_start();
  if (count >= 1 && std::string_view(arguments[0]) == kInstallOption) return install_catalog(count - 1, arguments + 1);

  Arguments args;
  switch (check_arguments(count, arguments, args)) {
    case ArgumentCheck::Usage:
      system_log(LogLevel::error, "refused to start: not a command line 2qmart knows (see 2qmart --help)");
      show_usage();
      return finish(kExitFailed);
    case ArgumentCheck::MarkupTooLarge:
      return fail("The markup " + std::string(arguments[1]) + " is too large for the catalog");
    case ArgumentCheck::MarkupTooSmall:
      return fail("The markup " + std::string(arguments[1]) +
                  " would price every item at zero or less; give it as a fraction above -1, such as .20 for 20 per cent");
    case ArgumentCheck::Convert:
      break;
  }
  if (!args.markup_note.empty()) screen_text(args.markup_note + "\r\n");
  const DistributorInfo& distributor = *args.distributor;
  bool ingram = distributor.kind == Distributor::Ingram;
  if (ingram && !dos_exists("MAJORCAT.DBF")) {
    log_not_built("MAJORCAT.DBF was not found");
    show_not_found("Majorcat.DBF");
    return finish(kExitFailed);
  }
  if (!dos_exists(distributor.file_name)) {
    log_not_built(std::string(distributor.file_name) + " was not found");
    show_not_found(distributor.file_name);
    return finish(kExitFailed);
  }

  std::string problem;
  auto majors = std::make_unique<MajorCategories>();
  if (ingram && !load_major_categories(*majors, problem)) return fail(problem);
  MappingRules rules{distributor.kind, args.mode, args.markup, majors.get()};

  SourceTable source;
  if (!source.open(distributor.file_name, distributor.needs, problem)) return fail(problem);
  if (source.count() > kCatalogMaxRecords) return fail(too_many("The catalog", source.count()));
  if (!check_source(source, rules, distributor.file_name, problem)) return fail(problem);

  // Temporary files of runs that were stopped, and a catalog one of them
  // committed but did not finish moving in: the catalog here is whole again
  // before it is looked at.
  remove_dead_temporaries(".");
  { CatalogReadLock finish_committed("."); }

  bool append = false;
  if (catalog_exists()) {
    screen_question("\n(Database Exists!) Append to the current QMART file? (N/y): ");
    append = sysop_says_yes();
    screen_clear_row(7);
  }
  // The new catalog is built beside the one in use, which stays whole until
  // all four new files are complete and moved in together.
  staging = make_catalog_staging(".", problem);
  if (staging.empty()) return fail(problem);
  if (append && !copy_catalog_into(".", staging, false, problem))
    return fail(problem + "; answer N to make the catalog anew");
  if (!append) {
    switch (create_catalog(staging)) {
      case CatalogCreate::TableFailed:
        log_not_built("QMART.DBF cannot be created");
        screen_text("Error in creating the QMART.DBF file...Exiting...\n\n");
        return finish(kExitFailed);
      case CatalogCreate::IndexFailed:
        log_not_built("QMART.NDX cannot be created");
        screen_text("Error in creating the QMART.NDX file...Exiting...\n\n");
        return finish(kExitFailed);
      case CatalogCreate::Created:
        break;
    }
  }

  CatalogFiles files;
  if (!open_catalog(staging, files, problem)) {
    if (append) problem += "; answer N to make the catalog anew";
    return fail(problem);
  }
  long kept = table_count(files.table);
  if (kept < 0) {
    close_catalog(files);
    return fail("QMART.DBF cannot be read");
  }
  if (kept + source.count() > kCatalogMaxRecords) {
    close_catalog(files);
    return fail(too_many("QMART.DBF", kept + source.count()));
  }
  std::vector<StoredCategory> added;
  added.reserve(static_cast<size_t>(source.count()));
  bool converted = convert_records(source, rules, distributor.writes_memos, files, added, problem);
  bool closed = close_catalog(files);
  source.close();
  if (!converted) return fail(problem);
  if (!closed) return fail("Error in writing QMART.DBF, QMART.DBT or QMART.NDX to the disk");

  switch (write_category_list(staging, kept, added)) {
    case CategoryListResult::Written:
      break;
    case CategoryListResult::Stopped:
      stop_building();
    case CategoryListResult::CatalogUnreadable:
      return fail("QMART.DBF and QMART.NDX cannot be read back to list the categories");
    case CategoryListResult::NotWritten:
      return fail("Error in creating the QMART.CAT file");
  }
  if (!move_catalog_set_in(staging, ".", problem)) return fail("The new catalog was not put in place: " + problem);
  staging.clear();
  system_log(LogLevel::notice, "catalog built in " + working_directory() + ": " + std::to_string(added.size()) +
                                   " items from " + distributor.file_name + (append ? ", added to those there" : ""));
  show_finished();
  return finish(kExitFinished);
}
