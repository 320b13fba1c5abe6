/*
 * Reads the peak working set from the process memory counters and converts its bytes to megabytes.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include "bench/peak_memory.h"

namespace bench {

double peakMemoryMegabytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  // Yields 0 when the counters cannot be read.
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0.0;
  return static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
}

}  // namespace bench
