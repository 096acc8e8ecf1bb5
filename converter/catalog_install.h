// 2qmart --install <store directory>: puts the catalog that 2qmart built in
// the current directory into a store that callers may be using.  The four
// files are checked (table, index and category list belong together), copied
// into a staging directory inside the store and moved in as a set under the
// catalog lock (tables/catalog_set.h): a call that starts meanwhile opens the
// old catalog or the new one, never some of each, and calls already under way
// keep the catalog they started with.  The files here stay, for the next run
// that appends to them.
#pragma once

inline constexpr const char* kInstallOption = "--install";

// Runs the command with the arguments after the option; the exit status.
int install_catalog(int count, const char* const* arguments);
