// The browser's monotonic clock: the page's performance counter, in milliseconds with a
// fraction (5 microseconds where the page is cross-origin isolated, as the program's page
// is). Every thread reads it on one time line.
#include <emscripten/emscripten.h>

#include "screen/system/clock.h"

namespace screen {

double monotonicSeconds() {
  return emscripten_get_now() * 0.001;
}

long long threadCpuNanos() {
  return -1;
}

}  // namespace screen
