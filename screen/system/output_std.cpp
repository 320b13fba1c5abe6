// Standard output where the C library writes bytes as they are: Linux, and the browser,
// whose standard output is the console (each line one console message).
#include <cstdio>

#include "screen/system/output.h"

namespace screen {

void writeStandardOutput(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

}  // namespace screen
