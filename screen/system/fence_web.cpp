// WebAssembly has no barrier that one thread can run on every other: the display lock's
// both sides fence for themselves (display_lock.h).
#include "screen/system/fence.h"

namespace screen {

bool enableProcessWideFence() {
  return false;
}

void processWideFence() {}

}  // namespace screen
