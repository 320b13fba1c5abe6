// The display lock: one mutual-exclusion lock between the program's thread, which takes
// it millions of times a second for well under a microsecond, and the display thread,
// which takes it about a hundred times a second for a whole refresh pass.
//
// It is built so that the program's side costs no locked instruction. Each side raises a
// flag of its own and then looks at the other's (the two-flag handshake): the program's
// thread raises `programInside` and checks `displayWanting`; the display thread raises
// `displayWanting` and waits for `programInside` to fall. The handshake needs each
// side's flag to be visible before it reads the other's. On the program's side that would
// take a full fence (on x86 it drains the store buffer, full of freshly painted pixels);
// instead the display thread, after raising its flag, has the system run a memory barrier
// on every thread of the process (screen/system/fence.h), which gives the same guarantee a
// hundred times a second instead of millions. Where the system cannot, the program's side
// uses an ordinary sequentially consistent store.
//
// The display never starves: a raised `displayWanting` holds the program's thread back at
// its next lock until the pass is done, so a pass waits for one drawing operation at most.
// The program's thread waits for a pass by looking again for a short while, yielding, and
// then by sleeping on a condition variable, whose mutex the display thread takes to lower
// its flag, so that no lowering is missed (the atomic wait of some standard libraries,
// mingw-w64's among them, can miss one, and the program would then sleep through a whole
// pass). The display thread wakes the program's only when it sleeps: a woken thread tends
// to take the processor from its waker, and on a busy machine the pass would then wait
// for it, milliseconds at a time, before it can show its lines. The display thread waits
// for a drawing operation, which is short, by spinning and yielding.
//
// The program's side nests: a run of drawing operations held together (DrawingRun in
// text.h) takes the lock once, and the operations inside it only count. Where the two
// flags cost a full atomic store each way (WebAssembly, where every atomic store is one),
// those stores were a fifth of a listed entry's time.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "screen/system/fence.h"

namespace screen {

class DisplayLock {
 public:
  DisplayLock() : asymmetric_(enableProcessWideFence()) {}

  // Inline and short: the program's thread takes the lock for every text that changes a
  // cell. Waiting for a pass is the rare case, kept out of line.
  void lockForProgram() {
    if (programDepth_++ != 0) return;
    enterForProgram();
    if (displayWanting_.load(std::memory_order_acquire) != 0) [[unlikely]]
      waitForPass();
  }
  void unlockForProgram() {
    if (--programDepth_ != 0) return;
    programInside_.store(0, std::memory_order_release);
  }

  void lockForDisplay() {
    displayWanting_.store(1, std::memory_order_seq_cst);
    if (asymmetric_) processWideFence();
    for (int spins = 0; programInside_.load(std::memory_order_acquire) != 0; ++spins) {
      if (spins > 64) std::this_thread::yield();
    }
  }
  void unlockForDisplay() {
    bool sleeping = false;
    {
      const std::lock_guard guard(passOver_);
      displayWanting_.store(0, std::memory_order_release);
      sleeping = programSleeping_;
    }
    if (sleeping) passDone_.notify_all();
  }

 private:
  void enterForProgram() {
    if (asymmetric_) {
      programInside_.store(1, std::memory_order_relaxed);
      std::atomic_signal_fence(std::memory_order_seq_cst);  // the store stays before the load
    } else {
      programInside_.store(1, std::memory_order_seq_cst);
    }
  }
  // A pass is due: step out of its way and wait until it is over, then enter again.
  [[gnu::noinline]] void waitForPass() {
    const auto passOver = [this] { return displayWanting_.load(std::memory_order_acquire) == 0; };
    do {
      programInside_.store(0, std::memory_order_release);
      for (int looks = 0; looks < YieldsBeforeSleep && !passOver(); ++looks)
        std::this_thread::yield();
      if (!passOver()) {
        std::unique_lock guard(passOver_);
        programSleeping_ = true;
        passDone_.wait(guard, passOver);
        programSleeping_ = false;
      }
      enterForProgram();
    } while (!passOver());
  }

  const bool asymmetric_;
  int programDepth_ = 0;  // the program's thread's alone: how many holds of it are open
  std::atomic<std::uint32_t> programInside_{0};
  std::atomic<std::uint32_t> displayWanting_{0};
  // How often the program's thread yields to a pass before it sleeps through the rest.
  static constexpr int YieldsBeforeSleep = 8;

  std::mutex passOver_;  // held by the display thread to lower its flag
  std::condition_variable passDone_;
  bool programSleeping_ = false;  // under passOver_: the program's thread waits on passDone_
};

}  // namespace screen
