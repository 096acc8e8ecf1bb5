/*
 * Enters the store directory when one is given, completes the orders left in the order journal,
 * and prints the report. The whole report goes to out when no problems were recorded and every
 * order completed, and to err otherwise.
 */
#include "tools/finish_orders_command.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ordering/journal/finish_orders.h"

int finish_orders_command(const std::string& store_directory, FILE* out, FILE* err) {
  if (!store_directory.empty() && ::chdir(store_directory.c_str()) != 0) {
    std::fprintf(err, "qmart-setup: cannot enter the store directory %s: %s\n", store_directory.c_str(),
                 std::strerror(errno));
    return 1;
  }
  LeftOrders left = finish_left_orders();
  bool all_complete = left.problems.empty();
  for (const EntryOutcome& order : left.orders) all_complete = all_complete && order.complete;
  std::vector<std::string> report = left_orders_report(left);
  for (const std::string& line : report) std::fprintf(all_complete ? out : err, "%s\n", line.c_str());
  // This message is written only when the report has no lines.
  if (report.empty()) std::fprintf(out, "No orders are left in the order journal.\n");
  return all_complete ? 0 : 1;
}
