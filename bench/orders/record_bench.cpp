// orders_record_bench [orders per run] [runs]
//
// 1. One node: the time to record a confirmed order (two items, archive
//    copy, purchase note, customer record, and a check for every second
//    order) with the order journal (entry written, flushed and renamed,
//    effects applied and marked, entry removed), against applying the same
//    effects without it.  Runs of each kind alternate.
// 2. Eight nodes (processes) recording their orders at once: orders per
//    second and the worst wait for the counter lock, with the journal (the
//    lock held while an order is recorded) and as orders were recorded
//    before it (the lock held only while the number is taken; stock, archive,
//    note, customer record and check written after, each under its own
//    lock).  Runs of each kind alternate.
//
// Template work and the caller's screen are the same with and without the
// journal and are left out, so the ratio is that of the recording alone.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ordering/journal/finish_orders.h"
#include "ordering/journal/journal_files.h"
#include "ordering/records/checks_table.h"
#include "ordering/records/customer_file.h"
#include "ordering/records/invoice_counter.h"
#include "platform/binary_file.h"
#include "tables/catalog_layout.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kNodes = 8;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void make_store() {
  fs::create_directories("INV");
  fs::create_directories("CHECKS/SENT");
  table_create("QMART", kCatalogFieldCount, kCatalogFields);
  int table = table_open("QMART");
  for (const char* stockno : {"BIG-1", "NUT-2"}) {
    CatalogRecord record{};
    std::snprintf(record.category, sizeof record.category, "%s", "PARTS");
    std::snprintf(record.quantity, sizeof record.quantity, "%s", "999999");
    std::snprintf(record.stockno, sizeof record.stockno, "%s", stockno);
    record_append(table, &record);
  }
  table_close(table);
  index_create("QMART", kCatalogKeyLength, 'C', 1, kCatalogKeyExpression);
  ensure_customer_file_at(kCustomerFile);
  for (int node = 1; node <= kNodes; ++node) {
    CustomerRecord record;
    find_customer_in(kCustomerFile, "CALLER " + std::to_string(node), record);
  }
}

struct Node {
  int number = 1;
  CustomerRecord customer;
  OrderCatalog catalog;
};

// The order as the final build puts it together once it has its number.
OrderEntry entry_for(Node& node, int32_t number, int nth) {
  OrderEntry e;
  e.invoice_number = number;
  e.node = std::to_string(node.number);
  e.caller = "CALLER " + e.node;
  e.total = 123.45;
  for (long record : {1L, 2L}) {
    EntryLine line{record, 2, 20.0, "", "", ""};
    node.catalog.read_stock(record, line.before, line.stock_number);
    line.after = stock_after_order(line.before, line.quantity);
    e.lines.push_back(line);
  }
  e.archive_name = "INV\\" + std::to_string(number) + ".INV";
  e.archive_bytes = std::string(900, 'A') + "\r\n";
  e.note_name = "PURCHASE." + e.node;
  e.note_bytes = "Quillmart Version SE01\r\n\r\n" + e.caller + " has completed an online purchase";
  e.customer = node.customer;
  if (nth % 2 == 1) {
    e.has_check = true;
    CheckSettings settings;
    settings.merchant_id = "12345";
    std::strcpy(e.check.ck_number, "1001");
    complete_check_record(e.check, settings, "10/05/26", 2026, e.total, false);
    e.check_table = "CHECKS\\BENCH";
    e.checks_location = "CHECKS";
    e.merchant_id = "12345";
    e.archive_directory = "CHECKS\\SENT";
  }
  return e;
}

struct Recorded {
  double ms = 0;       // from taking the lock to the order complete
  double lock_ms = 0;  // waiting for the counter lock
};

// With the journal, as the final build of a confirmed order does it.
Recorded record_with_journal(Node& node, int nth) {
  Clock::time_point start = Clock::now();
  CounterLock lock;
  Recorded r;
  r.lock_ms = ms_since(start);
  LeftOrders left = finish_entries_held(node.catalog);
  int32_t number = 0;
  read_invoice_counter(number);
  number = std::max(number, left.highest_number + 1);
  OrderEntry entry = entry_for(node, number, nth);
  write_journal_entry(entry);
  apply_entry(entry, node.catalog, true);
  r.ms = ms_since(start);
  return r;
}

// The same effects without the journal, one after the other under the lock.
Recorded record_effects_only(Node& node, int nth) {
  Clock::time_point start = Clock::now();
  CounterLock lock;
  Recorded r;
  r.lock_ms = ms_since(start);
  int32_t number = 0;
  read_invoice_counter(number);
  OrderEntry entry = entry_for(node, number, nth);
  EntryOutcome outcome;
  for (Effect effect : kEffects) apply_effect(effect, entry, node.catalog, true, outcome);
  r.ms = ms_since(start);
  return r;
}

// As orders were recorded before the journal: the lock only while the
// number is taken, then each effect under its own lock.
Recorded record_as_before(Node& node, int nth) {
  Clock::time_point start = Clock::now();
  Recorded r;
  int32_t number = 0;
  {
    CounterLock lock;
    r.lock_ms = ms_since(start);
    read_invoice_counter(number);
    advance_invoice_counter_past(number);
  }
  OrderEntry e = entry_for(node, number, nth);
  for (const EntryLine& line : e.lines) node.catalog.lower_stock(line.record, line.quantity);
  write_private_file(e.archive_name, e.archive_bytes, true);
  write_private_file(e.note_name, e.note_bytes);
  save_customer_record_in(kCustomerFile, e.customer);
  if (e.has_check) {
    CheckRecord check = e.check;
    append_check([&e] { return e.check_table; }, check);
  }
  r.ms = ms_since(start);
  return r;
}

using Recorder = Recorded (*)(Node&, int);

void open_node(Node& node, int number) {
  node.number = number;
  find_customer_in(kCustomerFile, "CALLER " + std::to_string(number), node.customer);
  node.catalog.open();
}

struct Spread {
  double min, median, max;
};

Spread spread(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.front(), v[v.size() / 2], v.back()};
}

// One run of one node: the time of each order.
std::vector<double> one_node_run(Recorder record, int orders) {
  Node node;
  open_node(node, 1);
  std::vector<double> times;
  for (int i = 0; i < orders; ++i) times.push_back(record(node, i).ms);
  return times;
}

struct NodesRun {
  double orders_per_second;
  double worst_lock_ms;
};

NodesRun nodes_run(Recorder record, int orders) {
  int report[2];
  if (pipe(report) != 0) std::exit(1);
  Clock::time_point start = Clock::now();
  for (int n = 1; n <= kNodes; ++n) {
    if (fork() == 0) {
      Node node;
      open_node(node, n);
      double worst = 0;
      for (int i = 0; i < orders; ++i) worst = std::max(worst, record(node, i).lock_ms);
      if (write(report[1], &worst, sizeof worst) != sizeof worst) _exit(1);
      _exit(0);
    }
  }
  close(report[1]);
  double worst = 0, got = 0;
  while (read(report[0], &got, sizeof got) == sizeof got) worst = std::max(worst, got);
  close(report[0]);
  for (int n = 0; n < kNodes; ++n) wait(nullptr);
  return {kNodes * orders / (ms_since(start) / 1000.0), worst};
}

}  // namespace

int main(int argc, char** argv) {
  int orders = argc > 1 ? std::atoi(argv[1]) : 25;
  int runs = argc > 2 ? std::atoi(argv[2]) : 7;
  char pattern[] = "/tmp/orders-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  fs::current_path(pattern);
  make_store();

  std::vector<double> with, without;
  for (int run = 0; run < runs; ++run) {
    for (double ms : one_node_run(record_with_journal, orders)) with.push_back(ms);
    for (double ms : one_node_run(record_effects_only, orders)) without.push_back(ms);
  }
  Spread w = spread(with), wo = spread(without);
  std::printf("one node, %d orders x %d runs each, ms per order (min / median / max)\n", orders, runs);
  std::printf("  with the journal      %7.2f %7.2f %7.2f\n", w.min, w.median, w.max);
  std::printf("  effects only          %7.2f %7.2f %7.2f\n", wo.min, wo.median, wo.max);
  std::printf("  ratio                 %7.2f %7.2f\n", w.min / wo.min, w.median / wo.median);

  std::vector<double> rate_after, rate_before, wait_after, wait_before;
  for (int run = 0; run < runs; ++run) {
    NodesRun after = nodes_run(record_with_journal, orders);
    NodesRun before = nodes_run(record_as_before, orders);
    rate_after.push_back(after.orders_per_second);
    wait_after.push_back(after.worst_lock_ms);
    rate_before.push_back(before.orders_per_second);
    wait_before.push_back(before.worst_lock_ms);
  }
  Spread ra = spread(rate_after), rb = spread(rate_before), wa = spread(wait_after), wb = spread(wait_before);
  std::printf("%d nodes, %d orders each, %d runs each (min / median / max)\n", kNodes, orders, runs);
  std::printf("  orders/s with the journal   %7.1f %7.1f %7.1f\n", ra.min, ra.median, ra.max);
  std::printf("  orders/s as before          %7.1f %7.1f %7.1f\n", rb.min, rb.median, rb.max);
  std::printf("  worst lock wait, journal    %7.1f %7.1f %7.1f ms\n", wa.min, wa.median, wa.max);
  std::printf("  worst lock wait, before     %7.1f %7.1f %7.1f ms\n", wb.min, wb.median, wb.max);
  fs::current_path("/");
  fs::remove_all(pattern);
  return 0;
}
