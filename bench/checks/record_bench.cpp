// Appends checks to one checks table from 1, 2 and 4 processes at once and
// prints the time each append takes (median and worst) and the total rate.
// Every append holds the table's lock and flushes to disk, so the figures
// are the disk's flush time more than the program's.
//
//   checks_record_bench [appends per process]     (default 200)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ordering/order/check_record.h"
#include "ordering/records/checks_table.h"

namespace {

using Clock = std::chrono::steady_clock;

// Appends `count` checks; writes the microseconds of each to `out`.
void appender(const std::string& name, int count, int out) {
  std::vector<long> times;
  for (int i = 0; i < count; ++i) {
    CheckRecord record;
    clear_check_record(record);
    set_field(record.mer_id, "12345");
    set_field(record.ck_number, std::to_string(i));
    record.ck_amnt = 19.95;
    auto start = Clock::now();
    if (append_check([&] { return name; }, record) != CheckAppend::appended) std::_Exit(1);
    times.push_back(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
  }
  size_t bytes = times.size() * sizeof(long);
  if (::write(out, times.data(), bytes) != static_cast<ssize_t>(bytes)) std::_Exit(2);
}

void run(int processes, int each, const std::string& dir) {
  std::string name = dir + "/A5" + std::to_string(processes) + "12345";
  int pipes[8][2];
  std::vector<pid_t> children;
  auto start = Clock::now();
  for (int p = 0; p < processes; ++p) {
    if (::pipe(pipes[p]) != 0) std::exit(1);
    pid_t pid = ::fork();
    if (pid == 0) {
      appender(name, each, pipes[p][1]);
      std::_Exit(0);
    }
    ::close(pipes[p][1]);
    children.push_back(pid);
  }
  std::vector<long> all;
  for (int p = 0; p < processes; ++p) {
    std::vector<long> times(static_cast<size_t>(each));
    size_t want = times.size() * sizeof(long), got = 0;
    char* at = reinterpret_cast<char*>(times.data());
    ssize_t n;
    while (got < want && (n = ::read(pipes[p][0], at + got, want - got)) > 0) got += static_cast<size_t>(n);
    ::close(pipes[p][0]);
    times.resize(got / sizeof(long));
    all.insert(all.end(), times.begin(), times.end());
  }
  for (pid_t pid : children) ::waitpid(pid, nullptr, 0);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::sort(all.begin(), all.end());
  if (all.empty()) return;
  std::printf("%d process(es) x %d appends: median %.2f ms, worst %.2f ms, %.0f checks/s in all\n", processes, each,
              all[all.size() / 2] / 1000.0, all.back() / 1000.0, static_cast<double>(all.size()) / seconds);
}

}  // namespace

int main(int argc, char** argv) {
  int each = argc > 1 ? std::atoi(argv[1]) : 200;
  if (each < 1) each = 1;
  std::string dir = (std::filesystem::temp_directory_path() / ("checks-bench-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(dir);
  for (int processes : {1, 2, 4}) run(processes, each, dir);
  std::filesystem::remove_all(dir);
  return 0;
}
