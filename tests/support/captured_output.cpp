/*
 * Runs a callback with file descriptor 1 pointed at a new temporary file, then restores the old
 * descriptor and returns every byte written to it meanwhile, or a message when the file cannot be
 * opened.
 */
#include "support/captured_output.h"

#include <fcntl.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace support {

std::string capturedStandardOutput(const std::function<void()>& run) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("captured_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  // Flushing first keeps output already buffered from landing in the capture file.
  std::fflush(stdout);
  const int file = open(path.string().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (file < 0) return "(standard output could not be captured)";
  const int saved = dup(1);
  dup2(file, 1);
  close(file);
  run();
  // Flushing again before restoring makes the callback's buffered bytes reach the file.
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::remove(path);
  return bytes;
}

}  // namespace support
