// Downloads: the caller takes home the receipt of the order just placed, a
// price quote, or an item's picture.  The dialogue offers the protocols of the
// screen file SCR\ftscr and runs the store's transfer program for the choice
// (store/transfer_program.h) with the caller's line handed to it; a transfer
// that fails shows "Transfer aborted" and the choice again, F leaves.
#pragma once

#include <string_view>

enum class DownloadKind : int {
  receipt = 1,  // INV\INV_<node>.TXT
  picture = 2,  // PIC\ followed by the item's GIFNAME
  quote = 3,    // INV\QTE_<node>.TXT
};

// The download dialogue for one file; `picture_name` is the GIFNAME of a
// picture (trailing blanks removed, checked to stay inside PIC\).  Returns
// when the file was sent or the caller quit, with "A" in the answer line in
// both cases; a call that ends meanwhile leaves the store.
void download(DownloadKind kind, std::string_view picture_name = {});
