// The display's thread on Linux and Windows: a std::thread of the program's own, which
// pauses between ticks on a condition variable, so that finish() can end a pause at once.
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
};

DisplayThread::DisplayThread() = default;

DisplayThread::~DisplayThread() {
  finish();
}

void DisplayThread::start(Tick tick, std::chrono::milliseconds period) {
  runner_ = std::make_unique<Runner>();
  Runner& runner = *runner_;
  runner.thread = std::thread([&runner, tick = std::move(tick), period] {
    // The window system's calls are never interrupted by an ending: the program's thread
    // takes them.
    keepEndingsOffThisThread();
    isDisplayThread = true;
    while (tick()) {
      std::unique_lock wakeLock(runner.wakeMutex);
      runner.wake.wait_for(wakeLock, period, [&runner] { return runner.finishing; });
    }
  });
}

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
