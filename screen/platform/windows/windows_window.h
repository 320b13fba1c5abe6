// Windows' window system for the SDL platform (windows_window.cpp), as the platform's
// choice of window system (sdl/window_systems.cpp) sees it.
#pragma once

#include <memory>
#include <string>

#include "screen/platform/sdl/window_system.h"

namespace screen {

// Before SDL's video starts: the hints SDL's Windows driver reads as it starts.
void prepareWindows();

// A desktop window on Windows, for SDL's Windows driver: the window a whole multiple of
// the picture at the monitor's scale, with a maximise button and the system's standard
// icon; the full screen in a mode SDL switches.
std::unique_ptr<WindowSystem> makeWindowsWindow(WindowHost& host, const std::string& title);

}  // namespace screen
