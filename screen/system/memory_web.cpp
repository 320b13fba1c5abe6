// In the browser the program's memory is its WebAssembly heap, which grows on demand up to
// the maximum it was built with (WebHeapMaximum in CMakeLists.txt): what may still be taken
// is what the heap has not grown into yet. The machine's own figures are not to be seen
// from a page, and the browser refuses a growth past that maximum whatever the machine has.
#include <emscripten/heap.h>

#include "screen/system/memory.h"

namespace screen {

std::uint64_t availableMemory() {
  const std::uint64_t maximum = emscripten_get_heap_max();
  const std::uint64_t now = emscripten_get_heap_size();
  return maximum > now ? maximum - now : 0;
}

}  // namespace screen
