// Where the screen is not Windows' (X11, Wayland), what the SDL platform asks of Windows
// (windows_screen.h) finds nothing to do.
#include "screen/platform/windows/windows_window.h"

namespace screen {

void adaptOnWindows(SDL_Window*) {}

// Elsewhere the window is made in the desktop's points, which the desktop scales itself.
int windowPixelScale() {
  return 1;
}

}  // namespace screen
