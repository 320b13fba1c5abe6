// The display's thread on Linux and Windows: a std::thread of the program's own, which
// pauses between ticks on a condition variable, so that finish() can end a pause at once,
// and rests in the given rest (the window system's wait for an event).
#include <condition_variable>
#include <mutex>
#include <thread>

#include "screen/system/display_thread.h"
#include "screen/system/program.h"

namespace screen {
namespace {

// Set on the display's thread alone, for the whole of its life.
thread_local bool isDisplayThread = false;

}  // namespace

struct DisplayThread::Runner {
  std::thread thread;
  std::mutex wakeMutex;  // with wake, ends the pause when the display closes
  std::condition_variable wake;
  bool finishing = false;  // under wakeMutex: no more pauses

  // Pauses until `until`, or less when the display is closing; false when it is. A time
  // already past costs no sleep (a wait for it would still switch the thread out).
  bool pauseUntil(std::chrono::steady_clock::time_point until) {
    std::unique_lock wakeLock(wakeMutex);
    if (until > std::chrono::steady_clock::now())
      wake.wait_until(wakeLock, until, [this] { return finishing; });
    return !finishing;
  }
};

DisplayThread::DisplayThread() = default;

DisplayThread::~DisplayThread() {
  finish();
}

void DisplayThread::start(Tick tick, std::chrono::milliseconds period, Rest rest) {
  runner_ = std::make_unique<Runner>();
  Runner& runner = *runner_;
  runner.thread = std::thread([&runner, tick = std::move(tick), period, rest = std::move(rest)] {
    // The window system's calls are never interrupted by an ending: the program's thread
    // takes them.
    keepEndingsOffThisThread();
    isDisplayThread = true;
    // Whether the tick keeps a period's distance from the next one. The first and every
    // tick after a rest that ran out with nothing come need not when they ask for a rest:
    // nothing happened, and the rest goes on at once instead of waking twice. Every other
    // tick keeps it, so that a program that draws just after each pass still gets a pass a
    // period at most.
    bool paced = false;
    for (;;) {
      const auto began = std::chrono::steady_clock::now();
      const Next next = tick();
      if (next == Next::End) break;
      const bool goesOn = !paced && next == Next::Rest ? runner.pauseUntil(began)
                                                       : runner.pauseUntil(began + period);
      paced = next == Next::Tick || !goesOn || rest();
    }
  });
}

void DisplayThread::wake() {}

void DisplayThread::finish() {
  if (!runner_) return;
  {
    std::lock_guard wakeLock(runner_->wakeMutex);
    runner_->finishing = true;
  }
  runner_->wake.notify_one();
  if (runner_->thread.joinable()) runner_->thread.join();
  runner_.reset();
}

bool onDisplayThread() {
  return isDisplayThread;
}

}  // namespace screen
