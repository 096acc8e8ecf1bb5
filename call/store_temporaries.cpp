/*
 * Sweeps the three places where the store writes temporaries.
 */
#include "call/store_temporaries.h"

#include "call/store_state.h"
#include "platform/dos_path.h"
#include "platform/temporary_files.h"

void remove_dead_store_temporaries() {
  remove_dead_temporaries(".");
  remove_dead_temporaries(dos_path("INV"));
  const std::string& checks = store_config.checks_location;
  // An empty or current-directory checks location was already swept above.
  if (!checks.empty() && checks != "." && checks != ".\\") remove_dead_temporaries(dos_path(checks));
}
