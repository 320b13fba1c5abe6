#include <emscripten/emscripten.h>
#include <emscripten/threading.h>

#include "screen/system/page_thread.h"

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

struct Timer {
  bool (*tick)(void*);
  void* context;
  double periodMs;
  int id;
};

void onTimer(void* timer) {
  auto* self = static_cast<Timer*>(timer);
  if (self->tick(self->context)) return;
  clearPageInterval(self->id);
  delete self;
}

// On the page's thread, handed over by the worker.
void startTimer(void* timer) {
  auto* self = static_cast<Timer*>(timer);
  self->id = setPageInterval(reinterpret_cast<void*>(&onTimer), self, self->periodMs);
}

}  // namespace

void runOnPageTimer(bool (*tick)(void*), void* context, double periodMs) {
  auto* timer = new Timer{tick, context, periodMs, 0};
  if (emscripten_is_main_browser_thread())
    startTimer(timer);
  else
    emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_VI, startTimer, timer);
}

bool onPageThread() {
  return emscripten_is_main_browser_thread() != 0;
}

}  // namespace screen
