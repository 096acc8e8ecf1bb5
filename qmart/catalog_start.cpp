#include "qmart/catalog_start.h"

#include <string>
#include <vector>

#include "call/catalog.h"
#include "call/leave.h"
#include "call/store_pause.h"
#include "door/local_console.h"
#include "platform/system_log.h"
#include "store/category_list.h"
#include "tables/catalog_check.h"
#include "tables/catalog_set.h"

namespace {

constexpr int kShowProblemMs = 2000;

// The sysop's screen and the system log.  The caller is not told: the store
// goes on with what the catalog holds.
void tell_sysop_about_catalog(const std::vector<std::string>& findings) {
  for (const std::string& finding : findings) {
    std::string line = "Catalog problem: " + finding + ". Rebuild the catalog with 2qmart.";
    local_write(line + "\r\n", false);
    system_log(LogLevel::warning, line);
  }
  // The title clears the screen next: without a moment the lines go unseen.
  if (local_console_active()) {
    local_console_flush();
    store_pause(kShowProblemMs);
  }
}

}  // namespace

void open_store_catalog() {
  std::vector<std::string> findings;
  bool category_list_opened = true;
  bool catalog_kept = false;
  {
    CatalogReadLock lock(".");
    load_categories(count_categories(&category_list_opened));
    catalog_kept = catalog_keep_for_call();
    if (catalog_kept) {
      const Catalog& catalog = call_catalog();
      findings = catalog_check_findings(check_catalog(catalog.table, catalog.index, category_entries));
    }
  }
  // No category list: the caller was told, the call goes on with no
  // categories, and its exit status says the store failed.
  if (!category_list_opened)
    note_store_fault("QMART.CAT cannot be opened: this directory holds no store catalog; start the door in the "
                     "store's directory, or build the catalog with 2qmart");
  else if (!catalog_kept)
    system_log(LogLevel::warning, "the catalog's table QMART.DBF or its index QMART.NDX cannot be opened: callers "
                                  "find no items; build the catalog with 2qmart");
  if (!findings.empty()) tell_sysop_about_catalog(findings);
}
