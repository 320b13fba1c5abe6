// Windows' monotonic clock is the performance counter, which every system since Windows XP
// has and which counts well below a microsecond.
#include "screen/system/clock.h"

#include <windows.h>

namespace screen {

double monotonicSeconds() {
  static const double secondsPerCount = [] {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    return 1.0 / static_cast<double>(frequency.QuadPart);
  }();
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) * secondsPerCount;
}

long long threadCpuNanos() {
  return -1;
}

}  // namespace screen
