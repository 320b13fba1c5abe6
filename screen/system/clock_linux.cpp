#include "screen/system/clock.h"

#include <cstdint>
#include <ctime>

namespace screen {

double monotonicSeconds() {
  // The source is chosen once: the monotonic clock when it counts finer than a
  // millisecond, else a millisecond tick read as 32 bits.
  static const double factor = [] {
    timespec resolution{};
    const bool fine = clock_getres(CLOCK_MONOTONIC, &resolution) == 0 && resolution.tv_sec == 0 &&
                      resolution.tv_nsec > 0 && resolution.tv_nsec < 1000000;
    return fine ? 1e-9 : 0.0;
  }();
  timespec now{};
  if (factor != 0.0) {
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec) * factor;
  }
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  const auto ticks =
      static_cast<std::uint32_t>(std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000);
  return ticks * 0.001;
}

long long threadCpuNanos() {
  timespec used{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used) != 0) return -1;
  return static_cast<long long>(used.tv_sec) * 1000000000 + used.tv_nsec;
}

}  // namespace screen
