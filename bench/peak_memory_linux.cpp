/*
 * Reads the peak resident set from getrusage; its kilobytes divide by 1024 into megabytes.
 */
#include <sys/resource.h>

#include "bench/peak_memory.h"

namespace bench {

double peakMemoryMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace bench
