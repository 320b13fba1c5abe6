// The display's thread in the browser: the page's own thread, the only one that may touch
// the page (its canvas, its keys, its sound, its full screen). The program runs on a worker
// beside it and hands the page's thread the display's ticks, which a timer there runs.
// From a timer rather than from a call the worker hands over: the page's event handlers
// set up during such a call would run on the worker that handed it, where no key would
// reach.
#include <emscripten/emscripten.h>
#include <emscripten/threading.h>

#include <atomic>

#include "screen/system/display_thread.h"

namespace screen {
namespace {

// The page's own interval timer. Emscripten's (emscripten_set_interval) counts as work that
// keeps the runtime alive, and when the last one is cleared a runtime built to end with main
// (the unit tests' under node) ends there and then, under the worker still running main.
// The display's timer is no reason to keep the program, or to end it.
// clang-format off
EM_JS(int, setPageInterval, (void* callback, void* context, double periodMs), {
  return setInterval(function() { wasmTable.get(callback)(context); }, periodMs);
});
EM_JS(void, clearPageInterval, (int id), { clearInterval(id); });
// clang-format on

// What the worker and the page's timer share: the timer holds it until its last tick, the
// worker until it has seen that tick, whichever comes later.
struct Timer {
  DisplayThread::Tick tick;
  double periodMs = 0;
  int id = 0;                      // the page's interval, on the page's thread
  std::atomic<bool> ended{false};  // set once a tick has returned false
};

using HeldTimer = std::shared_ptr<Timer>;

void onTimer(void* context) {
  auto* held = static_cast<HeldTimer*>(context);
  Timer& timer = **held;
  if (timer.tick()) return;
  clearPageInterval(timer.id);
  timer.ended.store(true, std::memory_order_release);
  timer.ended.notify_all();
  delete held;
}

// On the page's thread, handed over by the worker.
void startTimer(void* context) {
  auto* held = static_cast<HeldTimer*>(context);
  (*held)->id = setPageInterval(reinterpret_cast<void*>(&onTimer), context, (*held)->periodMs);
}

}  // namespace

struct DisplayThread::Runner {
  HeldTimer timer;
};

DisplayThread::DisplayThread() = default;

DisplayThread::~DisplayThread() {
  finish();
}

void DisplayThread::start(Tick tick, std::chrono::milliseconds period) {
  runner_ = std::make_unique<Runner>();
  runner_->timer = std::make_shared<Timer>();
  runner_->timer->tick = std::move(tick);
  runner_->timer->periodMs = static_cast<double>(period.count());
  auto* held = new HeldTimer(runner_->timer);
  if (emscripten_is_main_browser_thread())
    startTimer(held);
  else
    emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_VI, startTimer, held);
}

// The page's timer cannot be woken early: the tick that closes comes at most one period
// after the display was told to close.
void DisplayThread::finish() {
  if (!runner_) return;
  runner_->timer->ended.wait(false, std::memory_order_acquire);
  runner_.reset();
}

bool onDisplayThread() {
  return emscripten_is_main_browser_thread() != 0;
}

}  // namespace screen
