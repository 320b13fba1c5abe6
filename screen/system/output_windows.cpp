#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "screen/system/output.h"

namespace screen {

void writeStandardOutput(std::string_view bytes) {
  // Set at each write: whoever opened standard output (a pipe, a file, a redirection made
  // after the program started) opened it in text mode.
  std::fflush(stdout);
  _setmode(_fileno(stdout), _O_BINARY);
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

}  // namespace screen
