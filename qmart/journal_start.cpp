/*
 * Completes the half-done journal orders and writes each report line to the sysop's screen.
 */
#include "qmart/journal_start.h"

#include <string>

#include "door/local_console.h"
#include "ordering/journal/finish_orders.h"

void finish_orders_left_in_journal() {
  LeftOrders left = finish_left_orders();
  for (const std::string& line : left_orders_report(left)) local_write(line + "\r\n", false);
  local_console_flush();
}
