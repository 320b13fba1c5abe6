// The text screen's life: opening it (the display, with the text state at its opening
// values and drawing into the display's page), closing it, and the end of the program.
#pragma once

#include "screen/base/geometry.h"

namespace screen {

// Opens the display with the platform usePlatform chose (display.h; none chosen stops the
// program): full screen when
// fullScreen is set and the platform allows it, else an 800 x 600 window (and the other
// way round). Returns once the display is up or every attempt failed; screenReady() tells
// which. Only 800 x 600 at 16 bits with 1 to 4 pages exists; any other request fails.
void openScreen(int width = ScreenWidth, int height = ScreenHeight, int depth = ScreenDepth,
                int pages = PageCount, bool fullScreen = true);
bool screenReady();
// Takes the display down and waits for the display thread; nothing when none is open.
void closeScreen();
// Runs the exit actions (closing the display among them) and ends the process.
[[noreturn]] void endProgram(int status);

}  // namespace screen
