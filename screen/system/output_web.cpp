// In the browser standard output is the console: each line is one console message.
#include <cstdio>

#include "screen/system/output.h"

namespace screen {

void writeStandardOutput(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

}  // namespace screen
