// The ZIP of a batch that did not go up never stays behind: whatever ends
// the program once the ZIP is made (a failed call, dialling given up, a line
// error, a setting found wrong after packing), the ZIP is removed, and the
// batch's table stays for the next run, which packs it again.  A ZIP whose
// receipt the receiver confirmed (its delivery mark is there,
// uploader/delivery_mark.h) is not touched: it is what the batch is filed
// from, by this run or the next.
#pragma once

#include <string>

// From now until the program exits, `zip_path` is removed at the exit
// unless it is marked delivered.  Called once the ZIP is written.
void remove_zip_at_exit_unless_sent(const std::string& zip_path);
