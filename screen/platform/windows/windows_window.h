// What a window on Windows needs beyond what SDL gives it.
#pragma once

#include <SDL.h>

namespace screen {

// A maximise button: SDL gives a window of fixed size none, and maximising is how the
// window form is switched to full screen there as elsewhere; the window keeps its fixed
// size (no sizing border). And the system's standard application icon: SDL would give the
// window the first icon of the executable, which carries the program's own for Explorer.
void adaptOnWindows(SDL_Window* window);

// Screen pixels a program pixel takes each way in the window form: the largest whole
// number not above the primary monitor's scale (2 at 200 %, 1 at 150 % and 100 %), so
// that the window is 1600 x 1200 at 200 % and each page pixel a 2 x 2 block. The program
// declares that it knows the monitor's pixels (its manifest, SDL's hint), so Windows does
// not enlarge and blur its window itself.
int windowPixelScale();

}  // namespace screen
