// Times platform::fs::copy on one file: copy_bench SOURCE TARGET RUNS [sync]
// Prints the median wall time of the runs in milliseconds and the bytes copied.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/files.hpp"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s SOURCE TARGET RUNS [sync]\n", argv[0]);
    return 2;
  }
  const std::string from = argv[1], to = argv[2];
  const int runs = std::max(1, std::atoi(argv[3]));
  const auto sync = argc > 4 && std::strcmp(argv[4], "sync") == 0 ? platform::fs::Sync::yes : platform::fs::Sync::no;
  std::vector<double> ms;
  std::int64_t bytes = 0;
  for (int i = 0; i < runs; ++i) {
    platform::fs::remove(to);
    const auto t0 = std::chrono::steady_clock::now();
    bytes = platform::fs::copy(from, to, sync);
    const auto t1 = std::chrono::steady_clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%.2f %lld\n", ms[ms.size() / 2], static_cast<long long>(bytes));
  return 0;
}
