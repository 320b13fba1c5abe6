// The display's thread in the browser: the page's own thread, the only one that may touch
// the page (its canvas, its keys, its sound, its full screen). The program runs on a worker
// beside it and hands the page's thread the display's ticks, which a timer there runs.
// From a timer rather than from a call the worker hands over: the page's event handlers
// set up during such a call would run on the worker that handed it, where no key would
// reach.
//
// At rest the timer stops, so that nothing runs while nothing happens. It starts again when
// the worker wakes the display (a change to the picture) or the page has an event the
// display handles: a key, the text a phone's keyboard or an input method inserts (which
// comes with no key event), the focus, the full screen, a size, a touch. SDL's own handlers
// and the page's queue those events; the page's listeners here only start the timer, whose
// next tick collects them.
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
//
// The listeners that end a rest are set on the page's window, in the capturing phase, so
// that no handler that stops an event keeps them from it; under node there is no window,
// and only the worker's wake ends a rest.
// clang-format off
EM_JS(int, setPageInterval, (void* callback, void* context, double periodMs), {
  return setInterval(function() { wasmTable.get(callback)(context); }, periodMs);
});
EM_JS(void, clearPageInterval, (int id), { clearInterval(id); });
// The page's own work that follows the picture (its text copy for screen readers) rests and
// runs again with the display's timer.
EM_JS(void, tellPageTheDisplayRests, (int resting), {
  if (typeof Module.displayRests === "function") Module.displayRests(!!resting);
});
EM_JS(int, listenForRestEnders, (void* callback, void* context), {
  if (typeof window === "undefined") return 0;
  var names = ["keydown", "keyup", "keypress", "beforeinput", "input", "compositionend",
               "focus", "blur", "resize", "fullscreenchange", "webkitfullscreenchange",
               "visibilitychange", "pointerdown", "touchstart"];
  var listener = function() { wasmTable.get(callback)(context); };
  names.forEach(function(name) { window.addEventListener(name, listener, true); });
  var listeners = Module.displayRestEnders || (Module.displayRestEnders = {});
  var id = (Module.displayRestEnderCount = (Module.displayRestEnderCount || 0) + 1);
  listeners[id] = function() {
    names.forEach(function(name) { window.removeEventListener(name, listener, true); });
  };
  return id;
});
EM_JS(void, stopListeningForRestEnders, (int id), {
  var listeners = Module.displayRestEnders;
  if (!id || !listeners || !listeners[id]) return;
  listeners[id]();
  delete listeners[id];
});
// clang-format on

// What the worker and the page's timer share: the timer holds it until its last tick, the
// worker until it has seen that tick, whichever comes later.
struct Timer {
  DisplayThread::Tick tick;
  double periodMs = 0;
  int id = 0;                      // the page's interval, on the page's thread; 0 while it rests
  int listeners = 0;               // the page's listeners that end a rest, on the page's thread
  void* held = nullptr;            // the timer's own hold, which its ticks are called with
  std::atomic<bool> ended{false};  // set once a tick has returned End
};

using HeldTimer = std::shared_ptr<Timer>;

void onTimer(void* context) {
  auto* held = static_cast<HeldTimer*>(context);
  Timer& timer = **held;
  switch (timer.tick()) {
    case DisplayThread::Next::Tick:
      return;
    case DisplayThread::Next::Rest:
      clearPageInterval(timer.id);
      timer.id = 0;
      tellPageTheDisplayRests(1);
      return;
    case DisplayThread::Next::End:
      break;
  }
  if (timer.id != 0) clearPageInterval(timer.id);
  stopListeningForRestEnders(timer.listeners);
  timer.ended.store(true, std::memory_order_release);
  timer.ended.notify_all();
  delete held;
}

// On the page's thread: the timer runs again unless it runs already or has ended. Its
// first tick comes one period on, after the handlers of the event that woke it.
void endRest(Timer& timer) {
  if (timer.id != 0 || timer.ended.load(std::memory_order_acquire)) return;
  timer.id = setPageInterval(reinterpret_cast<void*>(&onTimer), timer.held, timer.periodMs);
  tellPageTheDisplayRests(0);
}

// From the page's listeners, which go before the timer's hold does.
void endRestOnEvent(void* context) {
  endRest(**static_cast<HeldTimer*>(context));
}

// What the worker's wake hands the page's thread: a hold of its own, so that the timer's
// object outlives the call even when the ticks have ended before it comes.
void endRestHanded(void* context) {
  auto* hold = static_cast<HeldTimer*>(context);
  endRest(**hold);
  delete hold;
}

// On the page's thread, handed over by the worker.
void startTimer(void* context) {
  Timer& timer = **static_cast<HeldTimer*>(context);
  timer.held = context;
  timer.id = setPageInterval(reinterpret_cast<void*>(&onTimer), context, timer.periodMs);
  timer.listeners = listenForRestEnders(reinterpret_cast<void*>(&endRestOnEvent), context);
}

}  // namespace

struct DisplayThread::Runner {
  HeldTimer timer;
};

DisplayThread::DisplayThread() = default;

DisplayThread::~DisplayThread() {
  finish();
}

// The page's timer rests in its own way (onTimer); the rest given is a thread's.
void DisplayThread::start(Tick tick, std::chrono::milliseconds period, Rest) {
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

void DisplayThread::wake() {
  if (!runner_) return;
  auto* hold = new HeldTimer(runner_->timer);
  if (emscripten_is_main_browser_thread())
    endRestHanded(hold);
  else
    emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_VI, endRestHanded, hold);
}

// The page's timer cannot be woken early: the tick that closes comes at most one period
// after the display was told to close and woken.
void DisplayThread::finish() {
  if (!runner_) return;
  runner_->timer->ended.wait(false, std::memory_order_acquire);
  runner_.reset();
}

bool onDisplayThread() {
  return emscripten_is_main_browser_thread() != 0;
}

}  // namespace screen
