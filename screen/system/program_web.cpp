// The program in the browser: it runs on a worker of the page (its lister, as on every
// system, on the thread that called main) and nothing from outside asks it to end: closing
// the tab ends it, with the page.
#include <emscripten/emscripten.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "screen/system/program.h"

namespace screen {

// The file the page loads; the window's title, and so the page's, is its name.
std::string programPath() {
  return "combinaciones.js";
}

std::string_view pathSeparators() {
  return "/";
}

// A worker has no priority of its own to raise.
void raiseThreadPriority() {}

void catchEndings(EndingHandler) {}

void keepEndingsOffThisThread() {}

[[noreturn]] void endBy(int ending) {
  std::_Exit(128 + ending);  // never reached: no ending is ever caught on the web
}

// The page stays when the program ends: it is told, and shows that the program has ended
// (the page's programEnded) under the last picture. The worker then waits, idle, until the
// page goes: ending the runtime from a worker is reported in the page's console as an
// uncaught error, and nothing is left to free.
[[noreturn]] void endProcess(int status) {
  MAIN_THREAD_EM_ASM(
      {
        if (Module['programEnded']) Module['programEnded']($0);
      },
      status);
  for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
}

}  // namespace screen
