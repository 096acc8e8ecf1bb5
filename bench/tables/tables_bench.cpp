// Measures the table library on the store's largest catalog (32,767 records,
// a key each, 10,000 memos) against the physical limit on the same machine:
// writing the same bytes sequentially, and reading the files once.
//
//   tables_bench [directory] [build-only | scan-only]
//       (default: a new directory under /tmp; build-only: just the build,
//       scan-only: just the scan of a catalog built there before, for profiling)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tables/catalog_layout.h"
#include "tables/tables.h"

namespace {

constexpr int kRecords = 32767;
constexpr int kMemos = 10000;
constexpr int kSeeks = 1000;
constexpr int kRounds = 9;


struct Item {
  CatalogRecord record;
  std::string memo;
};

// Elapsed time, and the processor time of this process (user and system),
// which other work on a busy machine disturbs less.
struct Timing {
  double wall = 1e9;
  double cpu = 1e9;
  Timing operator+(const Timing& o) const { return {wall + o.wall, cpu + o.cpu}; }
};

double cpu_now() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

Timing time_of(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  double cpu_start = cpu_now();
  work();
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), cpu_now() - cpu_start};
}

Timing best(const Timing& a, const Timing& b) { return {std::min(a.wall, b.wall), std::min(a.cpu, b.cpu)}; }

Timing best_of(int rounds, const std::function<void()>& work) {
  Timing result;
  for (int i = 0; i < rounds; ++i) result = best(result, time_of(work));
  return result;
}

std::string read_file(const std::string& path) {
  std::string bytes;
  int fd = ::open(path.c_str(), O_RDONLY);
  char chunk[1 << 20];
  for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) bytes.append(chunk, n);
  ::close(fd);
  return bytes;
}

void write_file(const std::string& path, const std::string& bytes, bool sync) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  for (size_t done = 0; done < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + done, std::min<size_t>(bytes.size() - done, 1 << 20));
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (sync) ::fdatasync(fd);
  ::close(fd);
}

std::vector<Item> make_items(std::vector<std::string>* categories) {
  std::mt19937 random(1995);
  for (int i = 0; i < 400; ++i) categories->push_back("CATEGORY " + std::to_string(i * 7919 % 1000));
  std::vector<Item> items(kRecords);
  for (int i = 0; i < kRecords; ++i) {
    CatalogRecord& r = items[i].record;
    std::memset(&r, 0, sizeof r);
    snprintf(r.category, sizeof r.category, "%s", (*categories)[random() % categories->size()].c_str());
    snprintf(r.nomencla, sizeof r.nomencla, "Item %d, a fine thing", i);
    r.cost = static_cast<double>(random() % 10000000) / 100;
    r.markup = 0.2;
    snprintf(r.stockno, sizeof r.stockno, "SKU-%07d", i);
    snprintf(r.vender, sizeof r.vender, "Ingram Micro");
    snprintf(r.manufactu, sizeof r.manufactu, "Maker %d", i % 50);
    std::strcpy(r.vtax, " ");
    std::strcpy(r.gst, " ");
    r.weight = static_cast<double>(random() % 100000) / 1000;
    std::strcpy(r.quantity, "     U");
    std::strcpy(r.taxable, "Y");
  }
  // Memos of 40 to 1,500 characters for 10,000 items spread over the catalog.
  for (int m = 0; m < kMemos; ++m) {
    Item& item = items[static_cast<size_t>(m) * kRecords / kMemos];
    item.memo = std::string(item.record.nomencla) + ". ";
    size_t length = 40 + random() % 1460;
    while (item.memo.size() < length) item.memo += "More words about this item. ";
  }
  return items;
}

// The converter's way: append, key, write; then the memo, read back, write
// again.  Returns the seconds spent before the closing flush; the closes'
// share (completing the files and flushing them to disk) goes to *closing.
Timing build_catalog(const std::vector<Item>& items, Timing* closing) {
  int t = -1, x = -1;
  Timing work = time_of([&] {
  table_create("QMART", 16, kCatalogFields);
  index_create("QMART", 15, 'C', 1, "UPPER(CATEGORY)");
  t = table_open("QMART", TableMode::Bulk);
  x = index_open("QMART", TableMode::Bulk);
  CatalogRecord r;
  for (const Item& item : items) {
    long n = record_append(t);
    index_add_key(x, item.record.category, n);
    record_write(t, n, &item.record);
    if (!item.memo.empty()) {
      record_read(t, n, &r);
      memo_write(t, &r.dbtext, item.memo.c_str());
      record_write(t, n, &r);
    }
  }
  });
  *closing = time_of([&] {
    table_close(t);
    index_close(x);
  });
  return work;
}

// Reads every record of the catalog into the caller's structure; returns how
// many were read.
long scan_catalog() {
  int t = table_open("QMART");
  CatalogRecord r;
  long scanned = 0;
  long count = table_count(t);
  for (long n = 1; n <= count; ++n) scanned += record_read(t, n, &r) == 0;
  table_close(t);
  return scanned;
}

// Ours and the limit measured in turns, `rounds` times: min / median / max of
// the ratio round by round (elapsed and processor), so both meet the same
// moments of a shared machine.
void report_interleaved(const char* what, int rounds, const std::function<Timing()>& ours,
                        const std::function<Timing()>& limit) {
  std::vector<double> wall, cpu;
  for (int i = 0; i < rounds; ++i) {
    Timing a = ours(), b = limit();
    wall.push_back(a.wall / b.wall);
    cpu.push_back(a.cpu / b.cpu);
  }
  auto mmm = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    double median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f / %.2f / %.2f", v.front(), median, v.back());
    return std::string(text);
  };
  std::printf("%-32s %2d rounds in turns, ratio min / median / max: elapsed %s, cpu %s\n", what, rounds,
              mmm(wall).c_str(), mmm(cpu).c_str());
}

void report(const char* what, const Timing& ours, const Timing& limit, const char* limit_name) {
  std::printf("%-32s %8.2f ms (cpu %7.2f)  %-30s %7.2f ms (cpu %6.2f)  ratio %5.2f (cpu %5.2f)\n", what,
              ours.wall * 1e3, ours.cpu * 1e3, limit_name, limit.wall * 1e3, limit.cpu * 1e3, ours.wall / limit.wall,
              ours.cpu / limit.cpu);
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : "";
  if (dir.empty()) {
    char pattern[] = "/tmp/qm-bench-XXXXXX";
    dir = ::mkdtemp(pattern);
  }
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);

  if (argc > 2 && std::string(argv[2]) == "scan-only") {
    for (int i = 0; i < 200; ++i) scan_catalog();
    return 0;
  }
  std::vector<std::string> categories;
  std::vector<Item> items = make_items(&categories);
  if (argc > 2 && std::string(argv[2]) == "build-only") {
    Timing closing;
    for (int i = 0; i < 20; ++i) build_catalog(items, &closing);
    return 0;
  }

  // Building: the work, then completing the files and flushing them at close.
  Timing build, build_work;
  for (int i = 0; i < 5; ++i) {
    Timing closing;
    Timing work = build_catalog(items, &closing);
    build = best(build, work + closing);
    build_work = best(build_work, work);
  }
  std::string dbf = read_file("QMART.DBF"), dbt = read_file("QMART.DBT"), ndx = read_file("QMART.NDX");
  Timing write_synced = best_of(5, [&] {
    write_file("RAW.DBF", dbf, true);
    write_file("RAW.DBT", dbt, true);
    write_file("RAW.NDX", ndx, true);
  });
  Timing write_cached = best_of(kRounds, [&] {
    write_file("RAW.DBF", dbf, false);
    write_file("RAW.DBT", dbt, false);
    write_file("RAW.NDX", ndx, false);
  });

  Timing read_dbf = best_of(kRounds, [&] { read_file("QMART.DBF"); });
  Timing read_ndx = best_of(kRounds, [&] { read_file("QMART.NDX"); });

  long walked = 0;
  Timing walk = best_of(kRounds, [&] {
    int x = index_open("QMART");
    char key[kIndexKeyBufferSize];
    walked = 0;
    for (long r = index_top(x, key); r > 0; r = index_next(x, key)) ++walked;
    index_close(x);
  });

  std::mt19937 random(7);
  std::vector<std::string> probes;
  for (int i = 0; i < kSeeks; ++i)
    probes.push_back(i % 4 ? categories[random() % categories.size()] : "CATEGORY " + std::to_string(random() % 1000));
  long found = 0;
  Timing seek = best_of(kRounds, [&] {
    int x = index_open("QMART");
    found = 0;
    for (const std::string& p : probes) found += index_seek(x, p.c_str()) > 0;
    index_close(x);
  });

  long scanned = 0;
  Timing scan = best_of(kRounds, [&] { scanned = scan_catalog(); });

  std::printf("catalog: %d records, %d memos; QMART.DBF %zu bytes, QMART.DBT %zu, QMART.NDX %zu\n", kRecords,
              kMemos, dbf.size(), dbt.size(), ndx.size());
  std::printf("walked %ld entries, %ld of %d seeks found a key, scanned %ld records\n\n", walked, found, kSeeks,
              scanned);
  report("build, flushed to disk at close", build, write_synced, "write same bytes + fdatasync");
  report("build, before the closing flush", build_work, write_cached, "write same bytes (page cache)");
  report("index walk (top + next)", walk, read_ndx, "read QMART.NDX once");
  report("1,000 index seeks", seek, read_ndx, "read QMART.NDX once");
  report("full scan (record_read each)", scan, read_dbf, "read QMART.DBF once");

  double load[3] = {0, 0, 0};
  ::getloadavg(load, 3);
  std::printf("\nin turns with the limit (load average %.2f):\n", load[0]);
  report_interleaved("full scan vs. read QMART.DBF", kRounds, [&] { return time_of([&] { scan_catalog(); }); },
                     [&] { return time_of([&] { read_file("QMART.DBF"); }); });
  report_interleaved("build vs. write + fdatasync", 5, [&] {
    Timing closing;
    Timing work = build_catalog(items, &closing);
    return work + closing;
  }, [&] {
    return time_of([&] {
      write_file("RAW.DBF", dbf, true);
      write_file("RAW.DBT", dbt, true);
      write_file("RAW.NDX", ndx, true);
    });
  });
  if (argc <= 1) std::filesystem::remove_all(dir);
  return 0;
}
