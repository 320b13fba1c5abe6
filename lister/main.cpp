// combinaciones: lists every combination of six numbers from 1 to n on a text screen.
// It takes no arguments: whatever is on its command line is left unread.
#include "lister/lister.h"
#include "screen/display.h"
#include "screen/lifecycle.h"
#include "screen/platform/sdl_platform.h"

int main() {
  screen::usePlatform(screen::makeSdlPlatform);
  screen::endProgram(lister::runLister());
}
