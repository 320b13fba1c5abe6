// combinaciones: lists every combination of six numbers from 1 to n on a text screen.
// It takes no arguments: whatever is on its command line is left unread, but for the one
// its own guardian of the desktop is started with, which the guardian's entry checks and
// takes over before anything else is done.
#include "lister/lister.h"
#include "screen/display/display.h"
#include "screen/lifecycle.h"
#include "screen/platform/guardian_entry.h"
#include "screen/platform/sdl/sdl_platform.h"

int main(int argc, char* argv[]) {
  screen::guardDesktopWhenAsked(argc, argv);
  screen::usePlatform(screen::makeSdlPlatform);
  screen::endProgram(lister::runLister());
}
