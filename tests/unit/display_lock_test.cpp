// The display lock alone: the program's thread and the display thread are never inside it
// together, and the program's thread, held back for a pass, always goes on once the pass is
// over, however often each takes the lock.
#include "screen/display/display_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The program's thread writes a pair of values inside the lock as fast as it can; the
// display thread takes the lock again as soon as the program's thread has been in since
// its last time, far more often than its passes do, and reads the pair. A pair read half
// written means both were inside at once. The display thread takes the lock only after
// the program's thread has moved on, so a program's thread left asleep after a pass stops
// both: a second without a new pair fails.
TEST(DisplayLock, ExcludesTheOtherSideAndNeverLeavesTheProgramAsleep) {
  screen::DisplayLock lock;
  std::atomic<std::uint64_t> first{0}, second{0};
  std::atomic<bool> done{false};
  std::thread program([&] {
    for (std::uint64_t value = 1; !done.load(std::memory_order_relaxed); ++value) {
      lock.lockForProgram();
      first.store(value, std::memory_order_relaxed);
      second.store(value, std::memory_order_relaxed);
      lock.unlockForProgram();
    }
  });
  std::uint64_t reads = 0, halfWritten = 0, seen = 0;
  bool asleep = false;
  const auto end = std::chrono::steady_clock::now() + 2s;
  while (!asleep && reads < 500000 && std::chrono::steady_clock::now() < end) {
    const auto patience = std::chrono::steady_clock::now() + 1s;
    while (first.load(std::memory_order_relaxed) == seen && !asleep) {
      std::this_thread::yield();
      asleep = std::chrono::steady_clock::now() > patience;
    }
    if (asleep) break;
    lock.lockForDisplay();
    seen = second.load(std::memory_order_relaxed);
    if (first.load(std::memory_order_relaxed) != seen) ++halfWritten;
    lock.unlockForDisplay();
    ++reads;
  }
  // A program's thread still asleep is woken by one more pass, so that it can end.
  done.store(true, std::memory_order_relaxed);
  lock.lockForDisplay();
  lock.unlockForDisplay();
  program.join();
  EXPECT_FALSE(asleep) << "the program's thread slept on after the pass ended, at read " << reads;
  EXPECT_EQ(halfWritten, 0u) << "of " << reads << " reads";
}

}  // namespace
