#include "qmart/catalog_start.h"

#include <string>
#include <vector>

#include "call/catalog.h"
#include "call/store_pause.h"
#include "door/local_console.h"
#include "store/category_list.h"
#include "tables/catalog_check.h"
#include "tables/catalog_set.h"

namespace {

constexpr int kShowProblemMs = 2000;

// The sysop's screen; the store's log takes the same lines.  The caller is
// not told: the store goes on with what the catalog holds.
void tell_sysop_about_catalog(const std::vector<std::string>& findings) {
  for (const std::string& finding : findings)
    local_write("Catalog problem: " + finding + ". Rebuild the catalog with 2qmart.\r\n", false);
  // The title clears the screen next: without a moment the lines go unseen.
  if (local_console_active()) {
    local_console_flush();
    store_pause(kShowProblemMs);
  }
}

}  // namespace

void open_store_catalog() {
  std::vector<std::string> findings;
  {
    CatalogReadLock lock(".");
    load_categories(count_categories());
    if (catalog_keep_for_call()) {
      const Catalog& catalog = call_catalog();
      findings = catalog_check_findings(check_catalog(catalog.table, catalog.index, category_entries));
    }
  }
  if (!findings.empty()) tell_sysop_about_catalog(findings);
}
