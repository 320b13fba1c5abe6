// The process-wide barrier on Windows: FlushProcessWriteBuffers, which has every processor
// running a thread of the process flush its writes (Windows Vista and later).
#include "screen/system/fence.h"

#include <windows.h>

namespace screen {

bool enableProcessWideFence() {
  return true;
}

void processWideFence() {
  FlushProcessWriteBuffers();
}

}  // namespace screen
