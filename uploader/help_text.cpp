/*
 * Supplies the usage text for --help, which main hands to answer_help_or_version. The text is one
 * string literal, so the returned view stays valid for the whole run.
 */
#include "uploader/help_text.h"

std::string_view uploader_help_text() {
  // Adjacent literals are joined by the compiler into one static array with its newlines, so no
  // copy or allocation is made when the view is returned.
  return "Usage: wiredrop STORE-DIRECTORY CALL-ATTEMPTS [DEBUG]\n"
         "       wiredrop --help | --version\n"
         "\n"
         "Packs the day's checks table of a Quillmart store into a ZIP archive, dials\n"
         "the check service's board, logs in and uploads the archive by ZMODEM.  After\n"
         "an upload the archive is kept in CK.DAT's archive directory and the table is\n"
         "removed; after a failed call the table stays for the next run.\n"
         "\n"
         "  STORE-DIRECTORY  the store's directory, holding QMART.CNF and CK.DAT\n"
         "  CALL-ATTEMPTS    how many times to dial before giving up\n"
         "  DEBUG            1 shows the modem dialogue in debug windows\n"
         "\n"
         "The modem is CK.DAT's serial port (COM1 is /dev/ttyS0); the environment\n"
         "variable WIREDROP_DEVICE names another device, such as /dev/ttyUSB0.\n"
         "Escape ends the call; Ctrl-C stops in order.\n"
         "\n"
         "Exit status: 0 when the checks were uploaded and archived, or there were\n"
         "none to send; 1 otherwise (the checks stay in their table).\n"
         "See wiredrop(1).\n";
}
