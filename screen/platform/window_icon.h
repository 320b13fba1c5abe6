// The window's icon: the program's own "6" between two gradient bars, the same picture
// the desktop entry names (tools/make_icon.py draws both).
#pragma once

#include <cstdint>

struct SDL_Window;

namespace screen {

constexpr int WindowIconSize = 64;

// The icon's pixels, row by row from the top, as 0xRRGGBB.
extern const std::uint32_t WindowIconPixels[WindowIconSize * WindowIconSize];

// Gives the window the icon. A window manager that cannot take it keeps its own; nothing
// else depends on it, so a failure is ignored.
void setWindowIcon(SDL_Window* window);

}  // namespace screen
