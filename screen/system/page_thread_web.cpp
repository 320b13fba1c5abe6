#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/threading.h>

#include "screen/system/page_thread.h"

namespace screen {
namespace {

struct Timer {
  bool (*tick)(void*);
  void* context;
  double periodMs;
  long id;
};

void onTimer(void* timer) {
  auto* self = static_cast<Timer*>(timer);
  if (self->tick(self->context)) return;
  emscripten_clear_interval(self->id);
  delete self;
}

// On the page's thread, handed over by the worker.
void startTimer(void* timer) {
  auto* self = static_cast<Timer*>(timer);
  self->id = emscripten_set_interval(onTimer, self->periodMs, self);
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
