/*
 * Writes the program's fixed texts through screen_text, so they share the screen module's
 * buffering and, off a terminal, its handling of plain rows. Each line carries its own "\r\n"
 * endings exactly as listed. None of these functions flushes. The text reaches the screen when the
 * buffer fills, when time passes on a terminal, or when screen_flush or screen_finish runs.
 */
#include "converter/messages.h"

#include <string>

#include "converter/screen.h"

void show_usage() {
  // The usage is a static table of lines written in order. Adding a line means adding an entry;
  // nothing is built at run time.
  static constexpr const char* kUsage[] = {
      "\r\n\n",
      "Program Usage: 2QMART <Type File> <Percentage of Markup> <Category>\r\n\n",
      "Where <Type File> is either - INGRAM \r\n",
      "                            - MERISEL\r\n",
      "                            - MICROBIZ\r\n",
      "                            - INFOTEL\r\n\n",
      "       < Markup > is a percentage (ie., .20)\r\n\n",
      "       <Category> is either - MAJORCAT (For INGRAM DB ONLY!)\r\n",
      "                            - VENDOR     ''             ''  \r\n\n",
      "example: To convert the INGRAM MICRO database with a 20 percent markup,\r\n",
      "         using the MAJOR categories enter: 2QMART INGRAM .20 MAJORCAT\r\n\n",
      "example: To convert the MERISEL database with a 10 percent markup, enter:\r\n",
      "         2QMART MERISEL .10\r\n\n",
      "example: To convert the MICROBIZ database, enter: 2QMART MICROBIZ\r\n\n",
      "example: To convert the INFOTEL database with a 10 percent markup, enter:\r\n",
      "         2QMART INFOTEL .10\r\n\n",
  };
  for (const char* line : kUsage) screen_text(line);
}

// The name is shown as the caller passes it. The conversion passes "Majorcat.DBF" for the missing
// category file, and other names as they appear in the distributor table.
void show_not_found(std::string_view file_name) {
  screen_text("\r\n\n");
  screen_text("Database ");
  screen_text(file_name);
  screen_text(" was NOT FOUND! \r\n");
}

// Ends with the install command, because copying the four files one by one into a store that is in
// use would mix two catalogs.
void show_finished() {
  screen_text("Finished!!\n\r\n\r");
  screen_text("Copy the following files to your Quillmart Directory:\r\n");
  screen_text("\r\nQMART.DBF\r\n");
  screen_text("QMART.NDX\r\n");
  screen_text("QMART.DBT\r\n");
  screen_text("QMART.CAT\r\n");
  // Copied one by one, they would meet callers as a mixture of two catalogs.
  screen_text("\r\nTo a store that callers are using, move them in together with:\r\n");
  screen_text("2QMART --install <Quillmart Directory>\r\n");
}

void show_failure(std::string_view text) {
  screen_text("\r\n\n");
  screen_text(text);
  screen_text("...Exiting...\r\n");
}
