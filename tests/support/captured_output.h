// What code under test writes to standard output, byte for byte.
#pragma once

#include <functional>
#include <string>

namespace support {

// Runs `run` with standard output sent to a file, and returns the bytes that reached it.
// The file is opened as a program's standard output is handed to it (in text mode on
// Windows), and read back as bytes: a line end the system's text mode rewrote would show.
std::string capturedStandardOutput(const std::function<void()>& run);

}  // namespace support
