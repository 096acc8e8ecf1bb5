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
#include "ordering/records/checks_table.h"
#include "ordering/records/customer_file.h"
#include "qmart/catalog_start.h"
#include "qmart/currency.h"
#include "qmart/journal_start.h"
#include "qmart/main_menu.h"

namespace {

const char* argument(int argc, char** argv, int i) { return i < argc ? argv[i] : nullptr; }

void read_configuration() {
  if (load_qmart_config("QMART.CNF", store_config) != SettingsRead::missing) return;
  local_write("Error: Could not find QMART.CNF file\r\n", false);
  // The screen is cleared next: without a moment on the sysop's screen the
  // message would never be seen.
  if (local_console_active()) {
    local_console_flush();
    store_pause(2000);
  }
}

void find_or_add_customer(CustomerRecord& record) {
  ensure_customer_file();
  find_customer(record);
}

void show_title() {
  if (store_config.title_screen.size() > 0 && store_config.title_screen[0] == 'Y') {
    title_screen();
    door_gotoxy(23, 1);
    return;
  }
  door_clear_screen();
  uint8_t page_length = door_session.door_page_length;
  door_session.door_page_length = 0;
  show_screen_file("SCR\\" + store_config.title_screen);
  door_set_colour(7);
  door_session.door_page_length = page_length;
  door_gotoxy(page_length, 1);
}

}  // namespace

void run_store(int argc, char** argv) {
  door_session.door_offhook_on_loss = true;
  door_set_timeouts(1, 3);

  currency_symbol = locale_currency_symbol();
  currency_symbol_length = static_cast<int16_t>(currency_symbol.size());

  door_session.door_default_colour = 7;
  int16_t rc = door_start(argument(argc, argv, 1), argument(argc, argv, 2), argument(argc, argv, 3));
  door_set_ansi(1);
  if (rc != 0) std::exit(1);
  door_started = 1;

  read_configuration();
  remove_dead_store_temporaries();
  door_clear_screen();
  if (!door_session.door_page_length_known) door_session.door_page_length = 23;
  open_store_catalog();
  finish_orders_left_in_journal();
  read_check_settings();
  show_title();
  door_set_colour(10);
  door_press_enter();
  Order order;  // the caller's order in progress, for the whole call
  find_or_add_customer(order.customer);
  main_menu(order);
  leave_store();
}
