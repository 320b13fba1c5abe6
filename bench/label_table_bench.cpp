// Measures building the lister's label table for a large n, as typed at the prompt: the
// time it takes, and the longest stretch between two looks for the space bar, which
// bounds how long the space bar waits while the table is built.
//
// usage: label_table_bench [n...]   (default: 100000000)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "lister/lister.h"
#include "screen/system/memory.h"

int main(int argc, char** argv) {
  std::vector<std::int32_t> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(static_cast<std::int32_t>(std::atol(argv[i])));
  if (counts.empty()) counts.push_back(100000000);
  using Clock = std::chrono::steady_clock;
  for (const std::int32_t n : counts) {
    lister::LabelTable labels;
    Clock::time_point last = Clock::now();
    double longestGapMs = 0;
    const auto lookForSpace = [&] {
      const Clock::time_point now = Clock::now();
      longestGapMs =
          std::max(longestGapMs, std::chrono::duration<double, std::milli>(now - last).count());
      last = now;
      return false;
    };
    const Clock::time_point start = Clock::now();
    last = start;
    const auto outcome = labels.build(n, screen::availableMemory(), lookForSpace);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("n %d: %.3f s, %.2f ns/label, %.1f MB, longest gap between looks %.2f ms%s\n", n,
                seconds, seconds * 1e9 / n, lister::LabelTable::bytesFor(n) / 1e6, longestGapMs,
                outcome == lister::LabelTable::Outcome::Built ? "" : " (not built: no memory)");
  }
}
