// The browser's canvas as the SDL platform's window system (web_canvas.cpp), as the
// platform's choice of window system (sdl/window_systems.cpp) sees it.
#pragma once

#include <memory>
#include <string>

#include "screen/platform/sdl/window_system.h"

namespace screen {

// The page's 800 x 600 canvas, for SDL's Emscripten driver: the window in both forms, the
// full screen the page's own, which the program's form follows.
std::unique_ptr<WindowSystem> makeWebCanvas(WindowHost& host, const std::string& title);

}  // namespace screen
