// X11's window system for the SDL platform (x11_window.cpp), as the platform's choice of
// window system (sdl/window_systems.cpp) sees it.
#pragma once

#include <memory>
#include <string>

#include "screen/platform/sdl/window_system.h"

namespace screen {

// Before SDL's video starts, whichever driver then starts: X errors made harmless
// (keepXErrorsFromEndingTheProgram), so that SDL's handler hands on to the program's.
void prepareX11();

// A desktop window on an X11 screen, for SDL's X11 driver: the window in the screen's
// TrueColor visual, at the desktop's scale (Xft.dpi); the full screen in the monitor's
// mode switched by the program itself (X11ModeSwitch), or, where the server only emulates
// mode switches (XWayland), over the monitor at its own mode, the picture centred; and a
// window destroyed by another client seen as gone.
std::unique_ptr<WindowSystem> makeX11Window(WindowHost& host, const std::string& title);

// The guardian's entry (guardian_entry.h) where X11 is built (x11_guardian.cpp).
void guardX11DesktopWhenAsked(int argc, char* argv[]);

}  // namespace screen
