// Where the screen is not Windows' (X11, Wayland), what the SDL platform asks of Windows
// (windows_screen.h) finds nothing to do.
#include "screen/platform/windows_screen.h"

namespace screen {

void adaptOnWindows(SDL_Window*) {}

}  // namespace screen
