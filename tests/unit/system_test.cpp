// The operating system's pieces (screen/system/), as the system the tests run on has them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "screen/display.h"
#include "screen/system/clock.h"
#include "screen/system/memory.h"
#include "screen/system/program.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

std::uint64_t physicalMemory() {
#if defined(_WIN32)
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  GlobalMemoryStatusEx(&status);
  return status.ullTotalPhys;
#else
  return static_cast<std::uint64_t>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
#endif
}

TEST(AvailableMemory, IsSomeOfTheMachinesMemory) {
  const std::uint64_t available = screen::availableMemory();
  EXPECT_GT(available, 0u);
  EXPECT_LE(available, physicalMemory());
}

TEST(MonotonicClock, CountsForwardFinerThanAMillisecond) {
  const double start = screen::monotonicSeconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const double slept = screen::monotonicSeconds() - start;
  EXPECT_GE(slept, 0.019);
  EXPECT_LT(slept, 5.0);
  // Two readings in a row differ by far less than a millisecond tick.
  double a = screen::monotonicSeconds(), b = a;
  while (b == a) b = screen::monotonicSeconds();
  EXPECT_LT(b - a, 0.0005);
}

TEST(ProgramPath, NamesTheRunningExecutable) {
#if defined(__EMSCRIPTEN__)
  // In the browser the program is the file the page loads, whatever runs it.
  EXPECT_EQ(screen::programPath(), "combinaciones.js");
#else
  const std::string path = screen::programPath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(screen::windowTitleFor(path), "unit_tests") << path;
  // A full path: it starts at a root (or a drive) and has a directory.
  EXPECT_NE(path.find_first_of(screen::pathSeparators()), std::string::npos) << path;
#endif
}

// The title is cut at every directory separator of the system: a Windows path has '\'
// and may have '/', a Linux file name may hold a '\'.
TEST(WindowTitle, CutsAtThisSystemsSeparators) {
#if defined(_WIN32)
  EXPECT_EQ(screen::windowTitleFor("C:\\Program Files\\Combinaciones\\combinaciones.exe"),
            "combinaciones");
  EXPECT_EQ(screen::windowTitleFor("C:/juegos\\v1.2/combinaciones.exe"), "combinaciones");
#else
  EXPECT_EQ(screen::windowTitleFor("/opt/a\\b.c"), "a\\b");
#endif
}

}  // namespace
