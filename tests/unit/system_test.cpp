// The operating system's pieces (screen/system/), as the system the tests run on has them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "screen/display/display.h"
#include "screen/system/clock.h"
#include "screen/system/display_thread.h"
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

// The display's ticks run on the display's thread, one after another, until one says no
// more; finish then returns, and the caller is not the display's thread.
using Next = screen::DisplayThread::Next;

TEST(DisplayThread, RunsTicksOnItsThreadUntilOneSaysStop) {
  std::atomic<int> ticks{0};
  std::atomic<int> onItsThread{0};
  screen::DisplayThread thread;
  thread.start(
      [&] {
        if (screen::onDisplayThread()) ++onItsThread;
        return ++ticks < 3 ? Next::Tick : Next::End;
      },
      std::chrono::milliseconds(1), [] { return true; });
  thread.finish();
  EXPECT_EQ(ticks.load(), 3);
  EXPECT_EQ(onItsThread.load(), 3);
  EXPECT_FALSE(screen::onDisplayThread());
}

// Closing waits for no pause: finish ends the one under way, and the tick after it closes.
// The pause here is an hour, which the test would wait out (and time out) if it did not.
TEST(DisplayThread, FinishCutsThePauseShort) {
#if defined(__EMSCRIPTEN__)
  GTEST_SKIP() << "the page's timer cannot be woken early: its next tick closes";
#else
  std::atomic<bool> closing{false};
  std::atomic<int> ticks{0};
  screen::DisplayThread thread;
  thread.start(
      [&] {
        ++ticks;
        return closing.load() ? Next::End : Next::Tick;
      },
      std::chrono::hours(1), [] { return true; });
  while (ticks.load() == 0) std::this_thread::yield();
  closing = true;
  thread.finish();
  EXPECT_EQ(ticks.load(), 2);
#endif
}

// A tick that asks for a rest is followed by the rest and then the next tick. A rest that
// ran out with nothing come leads to the next tick at once, without a period's pause (an
// hour here, which the test would time out in), so that a thread at rest wakes once a rest
// rather than twice.
TEST(DisplayThread, ATickAsksForARestAndARestThatRanOutLeadsToTheNextAtOnce) {
#if defined(__EMSCRIPTEN__)
  GTEST_SKIP() << "the page's timer rests by stopping, and only its page's events wake it";
#else
  std::atomic<int> ticks{0};
  std::atomic<int> rests{0};
  screen::DisplayThread thread;
  thread.start([&] { return ++ticks < 4 ? Next::Rest : Next::End; }, std::chrono::hours(1),
               [&] {
                 ++rests;
                 return false;
               });
  while (ticks.load() < 4) std::this_thread::yield();
  thread.finish();
  EXPECT_EQ(ticks.load(), 4);
  EXPECT_EQ(rests.load(), 3);
#endif
}

}  // namespace
