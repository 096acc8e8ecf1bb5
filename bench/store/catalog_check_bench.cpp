// What the catalog check adds to the start of a call: a 32,767-record
// catalog in 1,500 categories is built once; then, several times over, the
// call's start opens the table and index and checks them against the
// category list (tables/catalog_check.h), beside opening them alone.
//   catalog_check_bench [runs]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tables/catalog_check.h"
#include "tables/catalog_layout.h"
#include "tables/tables.h"

namespace {

constexpr long kRecords = 32767;
constexpr int kCategories = 1500;

// Spreads the records round-robin over the categories: n = 1501 gives "CAT 0001", as n = 1 does,
// so each of the 1,500 categories gets 21 or 22 records.
std::string category_name(long n) {
  char text[16];
  std::snprintf(text, sizeof text, "CAT %04ld", n % kCategories);
  return text;
}

// Creates the table and index empty, then fills both in bulk mode, adding each record's category
// as its key under the number record_append returns.
void build_catalog() {
  table_create("QMART", kCatalogFieldCount, kCatalogFields);
  index_create("QMART", kCatalogKeyLength, 'C', 1, kCatalogKeyExpression);
  int table = table_open("QMART", TableMode::Bulk);
  int index = index_open("QMART", TableMode::Bulk);
  for (long n = 0; n < kRecords; ++n) {
    CatalogRecord record{};
    std::string name = category_name(n);
    // The name is left-justified and blank-padded to 15 characters, and that same text becomes
    // both the field and the index key.
    std::snprintf(record.category, sizeof record.category, "%-15s", name.c_str());
    std::snprintf(record.nomencla, sizeof record.nomencla, "ITEM %ld", n);
    long r = record_append(table, &record);
    index_add_key(index, record.category, r);
  }
  index_close(index);
  table_close(table);
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Sorts its own copy of the timings and prints min, middle element and max as a Markdown table
// row; it needs at least one timing.
void report(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("| %s | %.2f / %.2f / %.2f |\n", what, ms.front(), ms[ms.size() / 2], ms.back());
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 9;
  std::string dir = (std::filesystem::temp_directory_path() / ("catalog-check-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directory(dir);
  // From here on everything works in the new per-process directory, so the QMART files are made
  // there and removed with it.
  if (::chdir(dir.c_str()) != 0) return 1;
  build_catalog();
  std::vector<std::string> lines;
  // Each of the 1,500 names once, each ending in a newline.
  for (int c = 0; c < kCategories; ++c) lines.push_back(category_name(c) + "\n");

  std::vector<double> open_only, open_and_check;
  for (int run = 0; run < runs; ++run) {  // interleaved, so both meet the same machine
    auto start = std::chrono::steady_clock::now();
    // Only the opens are timed; the closes fall outside both measured spans.
    int table = table_open("QMART"), index = index_open("QMART");
    open_only.push_back(seconds_since(start) * 1000);
    index_close(index);
    table_close(table);

    start = std::chrono::steady_clock::now();
    table = table_open("QMART");
    index = index_open("QMART");
    // Timed from before the opens, so this figure is the open time plus the check.
    CatalogCheck check = check_catalog(table, index, lines);
    open_and_check.push_back(seconds_since(start) * 1000);
    if (!check.sound()) std::printf("the catalog is not sound\n");
    index_close(index);
    table_close(table);
  }
  std::printf("32,767 records, 1,500 categories, %d runs; min / median / max, ms\n\n", runs);
  std::printf("| at the start of a call | ms |\n|---|---:|\n");
  report("open table and index", open_only);
  report("open them and check against the category list", open_and_check);
  // Steps out of the directory before it is removed.
  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
  return 0;
}
