// The most memory the benchmark's process has held at once, for its closing line.
#pragma once

namespace bench {

// Megabytes of the process's peak resident set (Linux) or peak working set (Windows).
double peakMemoryMegabytes();

}  // namespace bench
