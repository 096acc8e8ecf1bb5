// Temporary files that nodes which died half-way through a write left in the
// store (INV\QMART.CNT.new<pid>, CHECKS\<table>.DBF.new<pid>, a catalog's
// staging directory): removed at the start of a call, and by anything else
// that puts the store in order after a crash, before it writes there.
#pragma once

// Clears the store directory, INV\ and the checks location of QMART.CNF of
// the temporary files of processes that no longer run.  Needs the settings
// read (store_config); a temporary file of a live node is never touched.
void remove_dead_store_temporaries();
