/*
 * Runs one call of the store in a fixed order: logging, the currency symbol, the door started with
 * the drop file and two port options, QMART.CNF, removal of dead temporaries, the catalog, journal
 * recovery, the check settings, the title, and the customer lookup. The main menu follows, then
 * leave_store(). The page length is settled before the catalog is opened and the title is shown.
 * If the door cannot start, the sysop is told on standard error and the program exits with
 * kExitCannotStart.
 */
#include "qmart/store_start.h"

#include <cstdio>
#include <cstdlib>

#include "call/leave.h"
#include "call/screen_file.h"
#include "call/store_pause.h"
#include "call/store_state.h"
#include "call/store_temporaries.h"
#include "call/title.h"
#include "door/door.h"
#include "door/local_console.h"
#include "door/start_report.h"
#include "ordering/records/checks_table.h"
#include "ordering/records/customer_file.h"
#include "platform/system_log.h"
#include "qmart/catalog_start.h"
#include "qmart/currency.h"
#include "qmart/journal_start.h"
#include "qmart/main_menu.h"

namespace {

// A missing argument is passed on as null, so door_start() sees that option as absent.
const char* argument(int argc, char** argv, int i) { return i < argc ? argv[i] : nullptr; }

// A line for the sysop's screen at the start.  The screen is cleared next:
// without a moment there the line would never be seen.
void tell_sysop_at_start(const std::string& text) {
  local_write(text, false);
  if (local_console_active()) {
    local_console_flush();
    store_pause(2000);
  }
}

void read_configuration() {
  // Only a missing file is reported; any other result returns without a word.
  if (load_qmart_config("QMART.CNF", store_config) != SettingsRead::missing) return;
  system_log(LogLevel::warning,
             "QMART.CNF cannot be opened: the store runs with no payment method, rate or template; "
             "write it with qmart-setup write config");
  tell_sysop_at_start("Error: Could not find QMART.CNF file\r\n");
}

void find_or_add_customer(CustomerRecord& record) {
  ensure_customer_file();
  find_customer(record);
}

void show_title() {
  // A title setting starting with 'Y' selects the built-in title; any other value names a screen
  // file under SCR\.
  if (store_config.title_screen.size() > 0 && store_config.title_screen[0] == 'Y') {
    title_screen();
    door_gotoxy(23, 1);
    return;
  }
  door_clear_screen();
  uint8_t page_length = door_session.door_page_length;
  // The page length is set to 0 while the file is shown, then restored, and the cursor goes to
  // that last row.
  door_session.door_page_length = 0;
  show_screen_file("SCR\\" + store_config.title_screen);
  door_set_colour(7);
  door_session.door_page_length = page_length;
  door_gotoxy(page_length, 1);
}

}  // namespace

void run_store(int argc, char** argv) {
  system_log_start("qmart");
  system_log_set_store(".");  // the BBS starts the door in the store's directory
  door_session.door_offhook_on_loss = true;
  door_set_timeouts(1, 3);

  // The symbol comes from the locale before the door starts, and its length is kept beside it as a
  // 16-bit count.
  currency_symbol = locale_currency_symbol();
  currency_symbol_length = static_cast<int16_t>(currency_symbol.size());

  door_session.door_default_colour = 7;
  const char* option2 = argument(argc, argv, 2);
  const char* option3 = argument(argc, argv, 3);
  // argv[1] is the drop file and argv[2] and argv[3] are the port options, each null when not
  // given.
  int16_t rc = door_start(argument(argc, argv, 1), option2, option3);
  door_set_ansi(1);
  if (rc != 0) {
    // Nothing reaches the caller; the log has the refusal already.
    tell_sysop_on_stderr("qmart", door_start_refusal(), option2, option3);
    std::exit(kExitCannotStart);
  }
  // This flag is set only after a successful start.
  door_started = 1;
  if (!door_start_notice().empty()) tell_sysop_at_start(door_start_notice() + ".\r\n");

  read_configuration();
  remove_dead_store_temporaries();
  door_clear_screen();
  // Without a page length from the door, 23 is used, and show_title() places the cursor on that
  // row.
  if (!door_session.door_page_length_known) door_session.door_page_length = 23;
  open_store_catalog();
  finish_orders_left_in_journal();
  read_check_settings();
  show_title();
  door_set_colour(10);
  door_press_enter();
  Order order;  // the caller's order in progress, for the whole call
  // The customer is found, or added, before the menu uses the order.
  find_or_add_customer(order.customer);
  main_menu(order);
  leave_store();
}
