// What a window on Windows needs beyond what SDL gives it.
#pragma once

#include <SDL.h>

namespace screen {

// A maximise button: SDL gives a window of fixed size none, and maximising is how the
// window form is switched to full screen there as elsewhere; the window keeps its fixed
// size (no sizing border). And the system's standard application icon: SDL would give the
// window the first icon of the executable, which carries the program's own for Explorer.
void adaptOnWindows(SDL_Window* window);

}  // namespace screen
