#include "screen/lifecycle.h"

#include <cstdlib>

#include "screen/display/display.h"
#include "screen/display/draw_target.h"
#include "screen/system/program.h"
#include "screen/text.h"

namespace screen {
namespace {

bool exitActionInstalled = false;

void closeScreenAtExit() {
  closeScreen();
}

}  // namespace

void openScreen(int width, int height, int depth, int pageCount, bool fullScreen) {
  closeScreen();
  if (width != ScreenWidth || height != ScreenHeight || depth != ScreenDepth || pageCount < 1 ||
      pageCount > PageCount)
    return;
  resetTextState();
  if (!openDisplay(fullScreen)) return;
  useDrawTarget(displayDrawTarget());
  if (!exitActionInstalled) {
    std::atexit(closeScreenAtExit);
    exitActionInstalled = true;
  }
}

bool screenReady() {
  return displayOpen();
}

void closeScreen() {
  if (!displayOpen()) return;
  closeDisplay();
  // The text state ends with the display: text goes to standard output again, and a line
  // advance left pending has no page to scroll any more. Only this thread draws, so
  // nothing reached the page between the two steps.
  useDrawTarget(DrawTarget{});
  resetTextState();
}

void endProgram(int status) {
  // Closed here rather than left to the exit action: the browser's runtime runs none.
  closeScreen();
  endProcess(status);
}

}  // namespace screen
